/*
 * Lets the user choose the fields a query is sorted by, moving rows between a list of unsorted
 * fields and a list of sorted ones. The rows are the working state: Reload fills them from the
 * parser's order-by items, and buttons, double clicks, drops and the Delete key then edit them.
 * Each such edit ends in Changed, which rewrites the order-by items from the sorted list and
 * refreshes the buttons. Without a parser neither Reload nor the write-back does anything.
 */
#include "querybuilder/QBOrderPanel.h"

#include "foundation/util/Exception.h"
#include "sqlparse/qb/QBParser.h"
#include "widgets/treelist/TreeList.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QToolButton>

namespace harlock {

namespace {

// These texts double as stored state: a row's direction is read back by comparing its second cell
// with them, so translating only the cell text would make a descending row be written as
// ascending.
const QString kAscending = QStringLiteral("Ascending");
const QString kDescending = QStringLiteral("Descending");

constexpr int kMoveWidth = 23;
constexpr int kMoveHeight = 22;
constexpr int kTopHeight = 20;

QToolButton* MakeButton(QWidget* parent, const QString& text, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setAutoRaise(true);
    button->setEnabled(false);
    return button;
}

// Selected rows in list order.
QList<TcxTreeListNode*> SelectedInOrder(TcxTreeList* list)
{
    // Walks the rows from top to bottom because the order of a selection need not follow the list,
    // and the moves of several rows rely on list order.
    QList<TcxTreeListNode*> rows;
    for (int i = 0; i < list->Count(); ++i)
        if (list->Items(i)->Selected())
            rows << list->Items(i);
    return rows;
}

} // namespace

TQBOrderPanel::TQBOrderPanel(QWidget* parent) : QWidget(parent)
{
    if (!parent)
        throw Exception(QStringLiteral("Invalid parent for OrderPanel"));
    auto makeList = [this](const QString& name) {
        auto* list = new TcxTreeList(this, name);
        list->SetMultiSelect(true);
        list->setRootIsDecorated(false);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setDragEnabled(true);
        list->setAcceptDrops(true);
        list->viewport()->setAcceptDrops(true);
        list->setDragDropMode(QAbstractItemView::DragDrop);
        list->setDefaultDropAction(Qt::MoveAction);
        // Drag and drop events arrive at the viewport and key events at the list itself, so the
        // filter has to sit on both.
        list->viewport()->installEventFilter(this);
        list->installEventFilter(this);
        list->header()->setSectionResizeMode(QHeaderView::Stretch);
        // Stays hidden until Reload runs with a parser set.
        list->hide();
        return list;
    };
    FAvailable = makeList(QStringLiteral("AvailableList"));
    FAvailable->CreateColumn(tr("Output fields"));
    FSorted = makeList(QStringLiteral("SortedList"));
    FSorted->CreateColumn(tr("Sorted fields"));
    FSorted->CreateColumn(tr("Sort order"));
    FAdd = MakeButton(this, QStringLiteral(">"), QStringLiteral("ADD"));
    FAddAll = MakeButton(this, QStringLiteral(">>"), QStringLiteral("ADD_ALL"));
    FRemove = MakeButton(this, QStringLiteral("<"), QStringLiteral("REMOVE"));
    FRemoveAll = MakeButton(this, QStringLiteral("<<"), QStringLiteral("REMOVE_ALL"));
    FDirection = MakeButton(this, QStringLiteral("A..Z"), QStringLiteral("Direction"));
    FUp = MakeButton(this, tr("Up"), QStringLiteral("Up"));
    FDown = MakeButton(this, tr("Down"), QStringLiteral("Down"));
    connect(FAdd, &QToolButton::clicked, this, &TQBOrderPanel::Add);
    connect(FAddAll, &QToolButton::clicked, this, &TQBOrderPanel::AddAll);
    connect(FRemove, &QToolButton::clicked, this, &TQBOrderPanel::Remove);
    connect(FRemoveAll, &QToolButton::clicked, this, &TQBOrderPanel::RemoveAll);
    connect(FDirection, &QToolButton::clicked, this, &TQBOrderPanel::FlipDirection);
    connect(FUp, &QToolButton::clicked, this, &TQBOrderPanel::MoveUp);
    connect(FDown, &QToolButton::clicked, this, &TQBOrderPanel::MoveDown);
    connect(FAvailable, &QTreeWidget::itemDoubleClicked, this, [this] { Add(); });
    connect(FSorted, &QTreeWidget::itemDoubleClicked, this, [this] { Remove(); });
    for (TcxTreeList* list : {FAvailable, FSorted})
        connect(list, &QTreeWidget::itemSelectionChanged, this, &TQBOrderPanel::UpdateButtons);
}

void TQBOrderPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int listTop = kTopHeight + 2;
    const int listHeight = std::max(0, height() - listTop);
    // The lists share what the button column leaves. At a width of 323 this gives (323 - 23) / 2 -
    // 2 = 148, so the sorted list starts at 148 + 23 + 2 = 173 and is 146 wide. The max calls keep
    // a very narrow panel from producing negative sizes.
    const int availableWidth = std::max(0, (width() - kMoveWidth) / 2 - 2);
    FAvailable->setGeometry(0, listTop, availableWidth, listHeight);
    const int sortedLeft = availableWidth + kMoveWidth + 2;
    FSorted->setGeometry(sortedLeft, listTop, std::max(0, availableWidth - 2), listHeight);
    FUp->setGeometry(sortedLeft, 0, 35, kTopHeight);
    FDown->setGeometry(sortedLeft + 37, 0, 35, kTopHeight);
    FDirection->setGeometry(width() - 2 - 30, 0, 30, kTopHeight);
    int y = listTop + 2;
    for (QToolButton* button : {FAdd, FAddAll, FRemove, FRemoveAll}) {
        button->setGeometry(availableWidth + 1, y, kMoveWidth, kMoveHeight);
        y += kMoveHeight + 2;
    }
}

void TQBOrderPanel::Clear()
{
    FAvailable->Clear();
    FSorted->Clear();
    FDirection->setText(QStringLiteral("A..Z"));
}

TcxTreeListNode* TQBOrderPanel::AddSortedRow(const QString& name, bool descending, bool first)
{
    TcxTreeListNode* node = first ? FSorted->AddFirst() : FSorted->Add();
    node->SetTexts(0, name);
    node->SetTexts(1, descending ? kDescending : kAscending);
    return node;
}

// Rebuilds both lists from the model and never writes to it. Without a field callback the
// available list stays empty, but the sorted rows still appear.
void TQBOrderPanel::Reload()
{
    if (!FParser)
        return;
    QStringList names;
    if (OnGetSortFields)
        OnGetSortFields(this, names);
    // Empties only the lists, so the order-by items can still be read below.
    Clear();
    const TQBOrderByItems* order = FParser->OrderBy;
    // A field already sorted by is left out here, so it isn't offered twice.
    for (const QString& name : names)
        if (!order->contains(name))
            FAvailable->Add()->SetTexts(0, name);
    if (FAvailable->Count() > 0)
        FAvailable->SetFocusedNode(FAvailable->Items(0));
    for (int i = 0; i < order->size(); ++i)
        AddSortedRow(order->at(i), order->Direction(i) != 0);
    if (FSorted->Count() > 0)
        FSorted->SetFocusedNode(FSorted->Items(0));
    UpdateButtons();
    FAvailable->show();
    FSorted->show();
}

// Replaces the whole order-by list instead of patching it, so row order becomes sort order.
// Direction is stored as 1 for descending and 0 for any other text.
void TQBOrderPanel::WriteModel()
{
    if (!FParser)
        return;
    TQBOrderByItems* order = FParser->OrderBy;
    order->BeginUpdate();
    order->Clear();
    for (int i = 0; i < FSorted->Count(); ++i)
        order->AddWithDirection(FSorted->Items(i)->Texts(0), FSorted->Items(i)->Texts(1) == kDescending ? 1 : 0);
    order->EndUpdate();
}

// Only reads the lists, so it can also run on every selection change without touching the query.
void TQBOrderPanel::UpdateButtons()
{
    FAdd->setEnabled(FAvailable->Count() > 0);
    FAddAll->setEnabled(FAvailable->Count() > 0);
    FRemoveAll->setEnabled(FSorted->Count() > 0);
    TcxTreeListNode* focused = FSorted->FocusedNode();
    const bool any = focused != nullptr;
    FRemove->setEnabled(any);
    FDirection->setEnabled(any);
    FUp->setEnabled(any && focused->Index() > 0);
    FDown->setEnabled(any && focused->Index() < FSorted->Count() - 1);
    // The caption names the order a click would give the focused row: an ascending row shows Z..A,
    // a descending one A..Z.
    FDirection->setText(any && focused->Texts(1) == kAscending ? QStringLiteral("Z..A") : QStringLiteral("A..Z"));
}

void TQBOrderPanel::Changed()
{
    WriteModel();
    UpdateButtons();
}

// Two or more selected rows move as a block to the top of the sorted list. Otherwise the focused
// row alone is appended at the end. New rows start ascending.
void TQBOrderPanel::Add()
{
    const QList<TcxTreeListNode*> selected = SelectedInOrder(FAvailable);
    if (selected.size() >= 2) {
        // Goes backwards because each row is inserted at the top: for a and b, b goes in first and
        // a lands above it, which keeps the order a, b.
        for (int i = int(selected.size()) - 1; i >= 0; --i) {
            AddSortedRow(selected[i]->Texts(0), false, true);
            delete selected[i];
        }
    } else if (TcxTreeListNode* focused = FAvailable->FocusedNode()) {
        // The neighbour has to be found before the row is deleted; focusing it lets repeated
        // clicks work through the list.
        TcxTreeListNode* next = focused->GetNextSibling() ? focused->GetNextSibling() : focused->GetPrevSibling();
        AddSortedRow(focused->Texts(0), false);
        delete focused;
        if (next)
            FAvailable->SetFocusedNode(next);
    }
    Changed();
}

// Mirrors Add in the other direction. The sort direction is dropped with the row, so adding the
// field again starts it as ascending.
void TQBOrderPanel::Remove()
{
    const QList<TcxTreeListNode*> selected = SelectedInOrder(FSorted);
    if (selected.size() >= 2) {
        for (int i = int(selected.size()) - 1; i >= 0; --i) {
            FAvailable->AddFirst()->SetTexts(0, selected[i]->Texts(0));
            delete selected[i];
        }
    } else if (TcxTreeListNode* focused = FSorted->FocusedNode()) {
        TcxTreeListNode* next = focused->GetNextSibling() ? focused->GetNextSibling() : focused->GetPrevSibling();
        FAvailable->Add()->SetTexts(0, focused->Texts(0));
        delete focused;
        if (next)
            FSorted->SetFocusedNode(next);
    }
    Changed();
}

// Takes rows from the front and appends them, so they keep their order and follow the fields
// already sorted.
void TQBOrderPanel::AddAll()
{
    while (FAvailable->Count() > 0) {
        TcxTreeListNode* first = FAvailable->Items(0);
        AddSortedRow(first->Texts(0), false);
        delete first;
    }
    Changed();
}

void TQBOrderPanel::RemoveAll()
{
    while (FSorted->Count() > 0) {
        TcxTreeListNode* first = FSorted->Items(0);
        FAvailable->Add()->SetTexts(0, first->Texts(0));
        delete first;
    }
    Changed();
}

// Flips one row even when several are selected: the first selected, or the focused one if nothing
// is selected.
void TQBOrderPanel::FlipDirection()
{
    const QList<TcxTreeListNode*> selected = SelectedInOrder(FSorted);
    TcxTreeListNode* row = selected.isEmpty() ? FSorted->FocusedNode() : selected.first();
    if (!row)
        return;
    row->SetTexts(1, row->Texts(1) == kDescending ? kAscending : kDescending);
    Changed();
}

// Moves the focused row by deleting it and inserting a copy, so its texts must be read before the
// delete.
void TQBOrderPanel::MoveRow(int delta)
{
    TcxTreeListNode* focused = FSorted->FocusedNode();
    if (!focused)
        return;
    // With sorting on, the widget could place the copy by its text instead of at the requested
    // index.
    FSorted->setSortingEnabled(false);
    // The clamp makes a move past either end keep its place: in three rows, index 2 plus 1 gives
    // 3, cut to 2. The target also holds after the delete: moving a down in a, b, c leaves b, c,
    // and inserting at 1 gives b, a, c.
    const int target = std::clamp(focused->Index() + delta, 0, FSorted->Count() - 1);
    const QString name = focused->Texts(0);
    const QString direction = focused->Texts(1);
    delete focused;
    auto* copy = new TcxTreeListNode;
    FSorted->insertTopLevelItem(target, copy);
    copy->SetTexts(0, name);
    copy->SetTexts(1, direction);
    FSorted->SetFocusedNode(copy);
    Changed();
}

void TQBOrderPanel::MoveUp()
{
    MoveRow(-1);
}

void TQBOrderPanel::MoveDown()
{
    MoveRow(1);
}

void TQBOrderPanel::SortedKey(int key)
{
    // While a cell is being edited, Delete belongs to the editor and must not remove the row.
    if (FSorted->IsEditing())
        return;
    if (key == Qt::Key_Delete) {
        const QList<TcxTreeListNode*> selected = SelectedInOrder(FSorted);
        if (!selected.isEmpty()) {
            delete selected.first();
            Changed();
        }
    }
}

bool TQBOrderPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Returning false lets the list handle the key release as well.
    if (watched == FSorted && event->type() == QEvent::KeyRelease) {
        SortedKey(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
    // Rows dropped from the other list move; drops inside a list are refused.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop) {
        // Drag enter and drag move events derive from the drop event in Qt, so one cast serves all
        // three types.
        auto* drop = static_cast<QDropEvent*>(event);
        TcxTreeList* target = watched == FAvailable->viewport() ? FAvailable
                              : watched == FSorted->viewport()  ? FSorted
                                                                : nullptr;
        if (!target)
            return QWidget::eventFilter(watched, event);
        QObject* source = drop->source();
        const bool fromOther = (target == FSorted && source == FAvailable) || (target == FAvailable && source == FSorted);
        if (!fromOther) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop) {
            // The row move is done by Add or Remove below. Leaving a move action here would make
            // the source view remove its selected rows once more when its drag ends. This must
            // follow acceptProposedAction, which sets the action itself.
            drop->setDropAction(Qt::IgnoreAction);
            if (target == FSorted)
                Add();
            else
                Remove();
        }
        // Keeps the list's own drop handling from running, so the drop position has no influence
        // on where rows land.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace harlock
