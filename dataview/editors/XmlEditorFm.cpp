/*
 * Shows an XML value as an editable four-column tree and turns the rows back into XML. A load runs
 * from bytes through FDecoder to a TXmlNode tree, which ShowTree and AddItem copy into rows; a
 * save walks the rows with ItemToNode, builds a fresh node tree in Document and lets the decoder
 * write it. After a load the rows are the working copy. FLoading keeps rows being rebuilt from
 * counting as edits, while user changes end in SetModified. Text in an open in-place editor
 * reaches the rows only when committed, so PostEdit must run before a save that should include it.
 */
#include "dataview/editors/XmlEditorFm.h"

#include "dataview/editors/FramePopup.h"

#include "foundation/locale/LanguageSource.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Actions.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTableWidget>
#include <QVBoxLayout>

namespace harlock {

namespace {

// The row's TXmlNodeKind is kept under this role in the name column, since the visible texts
// cannot tell, say, an element from one read as "<name/>".
constexpr int KindRole = Qt::UserRole + 1;

} // namespace

// The role is filled by AddItem. A row made without it would read as 0, which is xnkDeclaration; a
// null item gives xnkNothing.
int XmlItemKind(const QTreeWidgetItem* item)
{
    return item ? item->data(TXmlEditorFm::colParamName, KindRole).toInt() : xnkNothing;
}

// -- tree --------------------------------------------------------------------------------------

TXmlStructureTree::TXmlStructureTree(QWidget* parent) : QTreeWidget(parent)
{
    // DragDrop rather than InternalMove: the latter turns every drop within the tree into a move,
    // and Shift could no longer copy.
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
}

void TXmlStructureTree::PostEdit()
{
    // The open editor is found through the keyboard focus and has to lie inside the viewport. With
    // no edit open, or with the focus elsewhere, nothing is committed.
    QWidget* editor = QApplication::focusWidget();
    if (state() != EditingState || !editor || !viewport()->isAncestorOf(editor))
        return;
    // Committing comes first, as closeEditor alone would discard the typed text. A commit that
    // changes the text raises itemChanged and so marks the frame modified.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TXmlStructureTree::dragMoveEvent(QDragMoveEvent* event)
{
    // The base call decides whether this position takes a drop. It runs first, so that the action
    // chosen below is the one that stands.
    QTreeWidget::dragMoveEvent(event);
    // Shift copies the rows instead of moving them.
    if (event->isAccepted())
        event->setDropAction((event->modifiers() & Qt::ShiftModifier) ? Qt::CopyAction : Qt::MoveAction);
}

void TXmlStructureTree::dropEvent(QDropEvent* event)
{
    // QTreeWidget::dropEvent reads the drop action to choose between moving the dragged rows and
    // inserting copies, so it is set before the base call. Drops from another source keep the
    // action they came with.
    if (event->source() == this)
        event->setDropAction((event->modifiers() & Qt::ShiftModifier) ? Qt::CopyAction : Qt::MoveAction);
    QTreeWidget::dropEvent(event);
    if (event->isAccepted() && OnDropped)
        OnDropped();
}

// -- frame -------------------------------------------------------------------------------------

TXmlEditorFm::TXmlEditorFm(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("XmlEditorFm"));
    FTree = new TXmlStructureTree(this);
    FTree->setObjectName(QStringLiteral("tlXmlStructure"));
    FTree->setColumnCount(4);
    FTree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Unique"), QStringLiteral("Attributes"),
                            QStringLiteral("Value")});
    FTree->header()->resizeSection(colParamName, 101);
    FTree->header()->resizeSection(colId, 44);
    FTree->header()->resizeSection(colAttributes, 207);
    FTree->header()->resizeSection(colValue, 286);
    FTree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::SelectedClicked);
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    FErrors = new QPlainTextEdit(this);
    FErrors->setObjectName(QStringLiteral("edErrors"));
    FErrors->setReadOnly(true);
    FErrors->hide();
    FStatusBar = NewFrameStatusBar(this, QStringLiteral("StatusBar"), {80, 100, 50});
    StackFramePanes(this, {FErrors, FTree, FStatusBar}, FTree);

    auto add = [this](const char* name, const char* caption) {
        TAction* action = FrameActions()->Add(QString::fromLatin1(name), QString::fromUtf8(caption));
        action->SetCategory(QStringLiteral("Node"));
        return action;
    };
    aAddNode = add("aAddNode", "Add Node");
    aRemoveNode = add("aRemoveNode", "Remove Node");
    aCopyNode = add("aCopyNode", "Copy Node");
    aCutNode = add("aCutNode", "Cut Node");
    aPasteNode = add("aPasteNode", "Paste Node");
    aCopySource = add("aCopySource", "Copy Node Source to Clipboard");
    aAddNode->OnExecute = [this](TAction*) { AddNode(); };
    aRemoveNode->OnExecute = [this](TAction*) { RemoveNode(); };
    aCopyNode->OnExecute = [this](TAction*) { CopyNode(); };
    aCutNode->OnExecute = [this](TAction*) { CutNode(); };
    aPasteNode->OnExecute = [this](TAction*) { PasteNode(); };
    aCopySource->OnExecute = [this](TAction*) { CopySource(); };
    // Enabled states are set by UpdateActions alone; this handler only reports each update as
    // handled and leaves the actions as they are.
    FrameActions()->OnUpdate = [](QAction*, bool& handled) { handled = true; };

    connect(FTree, &QTreeWidget::itemChanged, this, &TXmlEditorFm::ItemChanged);
    connect(FTree, &QTreeWidget::currentItemChanged, this, &TXmlEditorFm::FocusChanged);
    connect(FTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
        // The fixed root row and rows without a name have no attribute grid.
        if (column == colAttributes && !FReadOnly && item != RootItem() && !item->text(colParamName).isEmpty())
            EditAttributes(item);
    });
    connect(FTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The menu shows the actions' own enabled state, so that state is refreshed before the
        // menu is built.
        UpdateActions();
        QMenu menu(this);
        menu.addAction(aAddNode);
        menu.addAction(aRemoveNode);
        menu.addAction(aCopySource);
        menu.addSeparator();
        menu.addAction(aCutNode);
        menu.addAction(aCopyNode);
        menu.addAction(aPasteNode);
        menu.exec(FTree->viewport()->mapToGlobal(pos));
    });
    // Inserting and taking rows raises no itemChanged, so a drop has to mark the value modified
    // itself.
    FTree->OnDropped = [this] {
        if (!FLoading)
            SetModified(true);
    };
    // Makes the first root row. It stands last because it writes the status panels and sets the
    // actions, which must exist by then.
    Clear();
}

TXmlEditorFm::~TXmlEditorFm()
{
    // The tree is a child widget and is destroyed after this body, when the frame's own members
    // are already gone. Its signals must not reach slots that use those members, nor may a late
    // change call the owner back.
    OnChange = nullptr;
    disconnect(FTree, nullptr, this, nullptr);
}

QTreeWidgetItem* TXmlEditorFm::RootItem() const
{
    // The first top-level row stands for the document and holds the value's rows as its children.
    // Null is returned only while the tree is empty, as between the clear and the refill in
    // ShowTree.
    return FTree->topLevelItemCount() > 0 ? FTree->topLevelItem(0) : nullptr;
}

QTreeWidgetItem* TXmlEditorFm::AddItem(QTreeWidgetItem* parent, const TXmlNode& node, int index)
{
    // The item is filled while still detached, so its texts and flags raise no signals. Children
    // are added by recursion with the default index -1, which appends them and keeps their order;
    // index 0 makes the new row the first child.
    auto* item = new QTreeWidgetItem;
    item->setText(colParamName, node.Name);
    item->setText(colAttributes, node.Attributes);
    item->setText(colValue, node.Value);
    item->setData(colParamName, KindRole, node.Kind);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (!FReadOnly)
        flags |= Qt::ItemIsEditable;
    // The flag and the state below are separate: in read-only mode a named row still shows its box
    // but cannot be ticked. Rows without a name and markup rows get no state, and so no box at
    // all.
    if (!node.Name.isEmpty() && node.Kind != xnkMarkup && !FReadOnly)
        flags |= Qt::ItemIsUserCheckable;
    item->setFlags(flags);
    if (!node.Name.isEmpty() && node.Kind != xnkMarkup)
        item->setCheckState(colId, node.Unique ? Qt::Checked : Qt::Unchecked);
    if (!parent)
        FTree->addTopLevelItem(item);
    else if (index < 0)
        parent->addChild(item);
    else
        parent->insertChild(index, item);
    for (const auto& child : node.Children)
        AddItem(item, *child);
    return item;
}

void TXmlEditorFm::ShowTree(const TXmlNode& root)
{
    // The previous value is restored at the end, so a call made while FLoading is already set does
    // not switch it off early. Only ItemChanged heeds the flag; the focus change still runs and
    // refreshes the actions.
    const bool loading = FLoading;
    FLoading = true;
    FTree->setUpdatesEnabled(false);
    FTree->clear();
    QTreeWidgetItem* top = AddItem(nullptr, root);
    // The root accepts drops but can be neither dragged, edited nor ticked. AddItem gives a named
    // row a check state, and the invalid variant below removes the box again.
    top->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
    top->setData(colId, Qt::CheckStateRole, QVariant());
    FTree->expandAll();
    FTree->setCurrentItem(top);
    FTree->setUpdatesEnabled(true);
    FLoading = loading;
}

void TXmlEditorFm::ItemToNode(const QTreeWidgetItem* item, TXmlNode& node) const
{
    node.Name = item->text(colParamName);
    node.Attributes = item->text(colAttributes);
    node.Value = item->text(colValue);
    node.Kind = XmlItemKind(item);
    // A row without a check box has an invalid variant here, which converts to 0, the value of
    // Qt::Unchecked, and so reads as not unique.
    node.Unique = item->data(colId, Qt::CheckStateRole).toInt() == Qt::Checked;
    for (int i = 0; i < item->childCount(); ++i) {
        // The element kind is a placeholder: the recursive call overwrites it with the kind stored
        // in the row.
        TXmlNode* child = node.AddChild(xnkElement);
        ItemToNode(item->child(i), *child);
    }
}

std::unique_ptr<TXmlNode> TXmlEditorFm::Document() const
{
    // Only the rows under the root are read; the root's own texts are not. An empty tree gives a
    // lone "Root" node, so the result is never null.
    auto root = std::make_unique<TXmlNode>();
    root->Name = QStringLiteral("Root");
    if (QTreeWidgetItem* top = RootItem())
        for (int i = 0; i < top->childCount(); ++i)
            ItemToNode(top->child(i), *root->AddChild(xnkElement));
    return root;
}

void TXmlEditorFm::LoadFromBytes(const QByteArray& bytes, bool wide, int loadMode)
{
    // The message is available only after this call. A value with an error is still shown as far
    // as it could be read. FModified is not touched by a load.
    FDecoder.LoadFromBytes(bytes, wide, loadMode);
    FErrors->setPlainText(FDecoder.LastError());
    FErrors->setVisible(!FDecoder.LastError().isEmpty());
    // The temporary node tree lives until this statement ends, which is enough because the rows
    // take copies of its strings.
    ShowTree(*FDecoder.BuildTree());
}

QByteArray TXmlEditorFm::SaveToBytes(bool wide) const
{
    return TXmlDecoder::DocumentToBytes(*Document(), wide);
}

bool TXmlEditorFm::SaveToFile(const QString& fileName, bool wide) const
{
    QFile file(fileName);
    // The bytes are built before the file is opened, since opening truncates what was there. A
    // failed or short write differs from the size and gives false; an empty document succeeds with
    // 0 bytes.
    const QByteArray bytes = SaveToBytes(wide);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void TXmlEditorFm::Clear()
{
    // Empty text goes through the same steps as a loaded value, so the root row exists afterwards
    // too. OnChange is not called.
    FDecoder.SetText(QString());
    FErrors->clear();
    FErrors->hide();
    ShowTree(*FDecoder.BuildTree());
    FModified = false;
    WriteStatus();
    UpdateActions();
}

void TXmlEditorFm::SetModified(bool value)
{
    // The flag and the status panel are set before OnChange, so a handler that asks IsModified
    // gets the new value. Resetting the mark is silent.
    FModified = value;
    WriteStatus();
    if (value && OnChange)
        OnChange(this);
}

void TXmlEditorFm::SetReadOnly(bool value)
{
    FReadOnly = value;
    // Editing by key or mouse and dragging are switched off here; the commands that change rows
    // test FReadOnly themselves as well.
    FTree->setEditTriggers(value ? QAbstractItemView::NoEditTriggers
                                 : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                       QAbstractItemView::SelectedClicked);
    FTree->setDragDropMode(value ? QAbstractItemView::NoDragDrop : QAbstractItemView::DragDrop);
    WriteStatus();
    UpdateActions();
}

void TXmlEditorFm::SetMenuManager(TBarManager* manager)
{
    FMenuManager = manager;
    // The category is added only when the lookup gives a negative index, so setting the same
    // manager again adds no second one.
    if (manager && manager->IndexOfCategory(QStringLiteral("Default")) < 0)
        manager->AddCategory(QStringLiteral("Default"));
}

void TXmlEditorFm::PostEdit()
{
    FTree->PostEdit();
}

void TXmlEditorFm::WriteStatus()
{
    FStatusBar->SetPanelText(1, FModified ? Loc("sModified", "Modified") : QString());
    FStatusBar->SetPanelText(2, FReadOnly ? Loc("sReadOnly", "Read Only") : QString());
}

void TXmlEditorFm::UpdateActions()
{
    QTreeWidgetItem* current = FTree->currentItem();
    // The root can be neither removed, copied nor cut, but it can be the parent of new rows and
    // the source of a copied document. Those commands therefore do not need an ordinary row.
    const bool row = current && current != RootItem();
    aAddNode->setEnabled(!FReadOnly);
    aRemoveNode->setEnabled(!FReadOnly && row);
    aCopyNode->setEnabled(row);
    aCutNode->setEnabled(!FReadOnly && row);
    aPasteNode->setEnabled(!FReadOnly);
    aCopySource->setEnabled(true);
}

void TXmlEditorFm::ItemChanged(QTreeWidgetItem* item, int column)
{
    if (FLoading)
        return;
    if (column == colId) {
        // Ticked rows are declarations, others elements.
        const bool ticked = item->checkState(colId) == Qt::Checked;
        // Storing the kind changes the item and would raise itemChanged again, leading to a second
        // OnChange for one click. The former kind is not remembered: a row of kind 3 becomes 0
        // when ticked and 1 when unticked.
        const QSignalBlocker block(FTree);
        item->setData(colParamName, KindRole, ticked ? int(xnkDeclaration) : int(xnkElement));
    }
    SetModified(true);
}

void TXmlEditorFm::FocusChanged()
{
    QTreeWidgetItem* current = FTree->currentItem();
    if (current && current != RootItem()) {
        // A rename may have given or taken the name since the last visit, so the box is adjusted
        // here. Without the blocker, setting the flags would raise itemChanged and merely moving
        // the focus would mark the value modified.
        const QSignalBlocker block(FTree);
        const bool named = !current->text(colParamName).isEmpty();
        Qt::ItemFlags flags = current->flags();
        flags.setFlag(Qt::ItemIsUserCheckable, named && !FReadOnly);
        current->setFlags(flags);
        // Only a row that already has a check state is reset, because setting one on any other row
        // would give it a box.
        if (!named && current->data(colId, Qt::CheckStateRole).isValid())
            current->setCheckState(colId, Qt::Unchecked);
    }
    UpdateActions();
}

void TXmlEditorFm::AddNode()
{
    if (FReadOnly)
        return;
    QTreeWidgetItem* parent = FTree->currentItem() ? FTree->currentItem() : RootItem();
    TXmlNode node;
    node.Kind = xnkElement;
    node.Name = QStringLiteral("node");
    QTreeWidgetItem* item;
    {
        // The blocker covers the insertion only. Selecting the new row happens outside it, so that
        // FocusChanged runs and the actions follow the new current row.
        const QSignalBlocker block(FTree);
        item = AddItem(parent, node, 0);
    }
    parent->setExpanded(true);
    FTree->setCurrentItem(item, colParamName);
    SetModified(true);
}

void TXmlEditorFm::RemoveNode()
{
    QTreeWidgetItem* current = FTree->currentItem();
    if (FReadOnly || !current || current == RootItem())
        return;
    const QString question = Loc("sDeleteNode", "Delete selected node?");
    const bool yes = OnConfirm ? OnConfirm(question)
                               : ShowMessageDialog(question, mtConfirmation, MsgButton(mbYes) | MsgButton(mbNo)) == mrYes;
    if (!yes)
        return;
    // Deleting the item takes it out of the tree together with all the rows below it.
    delete current;
    SetModified(true);
}

void TXmlEditorFm::CopyNode()
{
    QTreeWidgetItem* current = FTree->currentItem();
    if (!current || current == RootItem())
        return;
    TXmlNode node;
    ItemToNode(current, node);
    // The records' levels count from the copied row; pasting only compares them.
    FNodeClipboard = TXmlDecoder::NodesToClipboard(node);
}

void TXmlEditorFm::CutNode()
{
    QTreeWidgetItem* current = FTree->currentItem();
    if (FReadOnly || !current || current == RootItem())
        return;
    // Posted first, so that text still in the editor goes into the clipboard copy before the row
    // is deleted. No question is asked, unlike in RemoveNode: the rows can be pasted back.
    PostEdit();
    CopyNode();
    delete current;
    SetModified(true);
}

void TXmlEditorFm::PasteNode()
{
    if (FReadOnly)
        return;
    QTreeWidgetItem* parent = FTree->currentItem() ? FTree->currentItem() : RootItem();
    // The clipboard is rebuilt under a temporary node, so a text without records leaves the tree
    // untouched and only shows the message. On success the pasted top row is the holder's first
    // child.
    TXmlNode holder;
    QString error;
    if (!TXmlDecoder::PasteNodes(holder, FNodeClipboard, &error)) {
        ShowMessageDialog(error, mtError, MsgButton(mbOK));
        return;
    }
    {
        const QSignalBlocker block(FTree);
        AddItem(parent, *holder.Children.front(), 0);
    }
    parent->setExpanded(true);
    SetModified(true);
}

void TXmlEditorFm::CopySource()
{
    QTreeWidgetItem* current = FTree->currentItem();
    if (!current)
        return;
    TXmlNode node;
    ItemToNode(current, node);
    // For the root only its children are written, one after another, as "Root" is no part of the
    // value. The text goes to the system clipboard, not to FNodeClipboard.
    if (current == RootItem())
        QApplication::clipboard()->setText(TXmlDecoder::DocumentToXml(node));
    else
        QApplication::clipboard()->setText(TXmlDecoder::SubtreeToXml(node));
}

bool TXmlEditorFm::EditAttributes(QTreeWidgetItem* item)
{
    std::vector<std::pair<QString, QString>> rows = TXmlDecoder::SplitAttributes(item->text(colAttributes));
    bool accepted = false;
    if (OnEditAttributes) {
        accepted = OnEditAttributes(rows);
    } else {
        QDialog dialog(this);
        dialog.setWindowTitle(Loc("sItemAttributes", "Item attributes"));
        auto* grid = new QTableWidget(int(rows.size()), 2, &dialog);
        grid->setObjectName(QStringLiteral("tlAttributes"));
        grid->setHorizontalHeaderLabels({QStringLiteral("Attribute"), QStringLiteral("Value")});
        grid->horizontalHeader()->setStretchLastSection(true);
        for (int r = 0; r < int(rows.size()); ++r) {
            grid->setItem(r, 0, new QTableWidgetItem(rows[size_t(r)].first));
            grid->setItem(r, 1, new QTableWidgetItem(rows[size_t(r)].second));
        }
        auto* hint = new QLabel(&dialog);
        hint->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold"));
        hint->hide();
        auto* add = new QPushButton(QStringLiteral("+"), &dialog);
        auto* remove = new QPushButton(QStringLiteral("-"), &dialog);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(hint);
        layout->addWidget(grid);
        auto* row = new QHBoxLayout;
        row->addWidget(add);
        row->addWidget(remove);
        row->addStretch();
        row->addWidget(buttons);
        layout->addLayout(row);
        QObject::connect(add, &QPushButton::clicked, &dialog, [grid] {
            grid->insertRow(grid->rowCount());
            grid->setItem(grid->rowCount() - 1, 0, new QTableWidgetItem);
            grid->setItem(grid->rowCount() - 1, 1, new QTableWidgetItem);
            grid->setCurrentCell(grid->rowCount() - 1, 0);
            grid->editItem(grid->item(grid->rowCount() - 1, 0));
        });
        QObject::connect(remove, &QPushButton::clicked, &dialog, [grid] {
            if (grid->currentRow() >= 0)
                grid->removeRow(grid->currentRow());
        });
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        // OK closes the dialog only when each row has a name that is not blank; otherwise the
        // first offending row is selected and the hint shown. Capturing by reference works because
        // exec() keeps this function's locals alive.
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
            for (int r = 0; r < grid->rowCount(); ++r)
                if (!grid->item(r, 0) || grid->item(r, 0)->text().trimmed().isEmpty()) {
                    hint->setText(Loc("sAttrNameNotSet", "The attribute name is not specified."));
                    hint->show();
                    grid->setCurrentCell(r, 0);
                    return;
                }
            dialog.accept();
        });
        grid->resize(grid->sizeHint());
        accepted = dialog.exec() == QDialog::Accepted;
        if (accepted) {
            rows.clear();
            // The handler above has turned away rows without a name cell, so column 0 exists here.
            // A missing value cell counts as an empty value.
            for (int r = 0; r < grid->rowCount(); ++r)
                rows.emplace_back(grid->item(r, 0)->text(), grid->item(r, 1) ? grid->item(r, 1)->text() : QString());
        }
    }
    if (!accepted)
        return false;
    // Repeated for OnEditAttributes, whose rows have not passed the dialog's check. A blank name
    // leaves the attributes as they were.
    for (const auto& r : rows)
        if (r.first.trimmed().isEmpty())
            return false;
    const QString text = TXmlDecoder::JoinAttributes(rows);
    // Unchanged attributes are not written back, so confirming without an edit does not count as a
    // change; the result is true all the same.
    if (text != item->text(colAttributes)) {
        item->setText(colAttributes, text); // itemChanged marks the frame modified
    }
    return true;
}

} // namespace harlock
