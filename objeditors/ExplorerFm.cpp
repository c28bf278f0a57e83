/*
 * Shows the objects related to the one being edited as a tree of category folders with items below
 * them. The frame builds the folders from a bit mask of object types, while the editor behind the
 * controller, its IExplorerOwner, fills them and opens an item on a double click. A node's image
 * index doubles as its kind, and filling, selecting and opening rely on that. The controllers have
 * to be attached before the first build, because that is when the mask is fetched. A refill
 * deletes nodes, so focus is carried across it as positions.
 */
#include "objeditors/ExplorerFm.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/UpdateGuard.h"
#include "ibmodel/IBMeta.h"
#include "platform/Exception.h"
#include "servers/BaseServer.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QHeaderView>
#include <QPalette>
#include <QVBoxLayout>

namespace harlock {

namespace {

bool TabByExplorer()
{
    TIBToolOptions* tools = AppIBToolOptions();
    // Without tool options the double click counts as switched on.
    return !tools || tools->GetObjEditors()->TabByExplorer;
}

// A node's image for the selection rule.
int NodeImage(const TcxTreeListNode* node)
{
    return node ? node->ImageIndex() : -1;
}

} // namespace

void AddExplorerItem(TcxTreeListNode* folder, int folderKind, const QString& name,
                     const QString& text)
{
    TcxTreeListNode* child = folder->AddChild();
    child->SetTexts(0, name);
    // The folder's kind becomes the item's image, which CanSelectNode compares and DoubleClick
    // passes on as the kind. The TExplObject is needed too: CustomDrawCell leaves an item without
    // one unstyled.
    child->SetImageIndex(folderKind);
    auto* data = new TExplObject;
    data->Name = name;
    data->Text = text;
    data->Value1 = folderKind;
    child->SetData(data);
}

// Empties the top-level folders of the given kind, or every folder for AllExplorerKinds, and
// returns them ready for new items. Folders of other kinds keep their children.
QList<TcxTreeListNode*> ExplorerFoldersToFill(TcxTreeList* tree, int32_t kind)
{
    QList<TcxTreeListNode*> folders;
    for (int i = 0; i < tree->Count(); ++i) {
        TcxTreeListNode* folder = tree->Items(i);
        if (kind != AllExplorerKinds && folder->ImageIndex() != kind)
            continue;
        folder->DeleteChildren();
        folders.append(folder);
    }
    return folders;
}

QString TExplorerController::GetGroupCaption() const
{
    return Loc("sExplorer", "Explorer");
}

TExplorerFrame::TExplorerFrame(QWidget* owner) : TBarControllerFrame(owner)
{
    setObjectName(QStringLiteral("ExplorerFrame"));
    setMinimumHeight(100);
    auto* layout = Unpadded(new QVBoxLayout(this));
    tlExplorerTree = new TcxTreeList(this, QStringLiteral("tlExplorerTree"));
    tlExplorerTree->CreateColumn(QString(), QStringLiteral("tlExplorerTreeColumn"));
    tlExplorerTree->SetShowHeader(false);
    tlExplorerTree->header()->setStretchLastSection(true);
    tlExplorerTree->SetMultiSelect(true);
    tlExplorerTree->SetEditing(false);
    tlExplorerTree->setProperty("CellHints", true);
    tlExplorerTree->SetImages(CreateNodeImages(this));
    layout->addWidget(tlExplorerTree);
    // The control asks for every selected node after a change: the focused one is the node
    // that joins; of the others only categories leave when it does.
    tlExplorerTree->OnCanSelectNode = [this](TcxTreeList* tree, TcxTreeListNode* node, bool& allow) {
        // With no focused node, each node asked about goes through the full rule in CanSelectNode.
        TcxTreeListNode* joining = tree->FocusedNode();
        if (!joining || node == joining)
            allow = CanSelectNode(node);
        else
            allow = node->Parent() != nullptr || !joining->isSelected();
    };
    tlExplorerTree->OnCustomDrawCell = [this](TcxTreeList*, QPainter*, TcxTreeListCustomDrawInfo& info) {
        CustomDrawCell(info);
    };
    tlExplorerTree->OnDblClick = [this](TcxTreeList*, const TcxTreeListHitTest&) { DoubleClick(); };
}

TNestedController* TExplorerFrame::CreateController()
{
    return new TExplorerController(this, FrameOwner());
}

TExplorerController* TExplorerFrame::ExplorerController() const
{
    return qobject_cast<TExplorerController*>(Controller());
}

void TExplorerFrame::AttachControllers(QWidget* parent, TBarManager* toolbars, TNavBar* navBar)
{
    // The base call comes first, as the controller is looked up right after it. Without a
    // controller or an owner the mask keeps its value.
    TBarControllerFrame::AttachControllers(parent, toolbars, navBar);
    if (TExplorerController* controller = ExplorerController())
        if (IExplorerOwner* owner = controller->ExplorerOwner())
            FObjectTypes = owner->GetExplorerObjectTypes();
}

// Stores positions instead of node pointers, which a refill would leave dangling. The third item
// of the second folder is saved as 1 and 2; a focused folder has the child index -1.
void TExplorerFrame::SaveFocus()
{
    FTopIndex = 0;
    FChildIndex = -1;
    TcxTreeListNode* node = tlExplorerTree->FocusedNode();
    if (!node)
        return;
    if (TcxTreeListNode* parent = node->Parent()) {
        FTopIndex = parent->Index();
        FChildIndex = node->Index();
    } else {
        FTopIndex = node->Index();
    }
}

void TExplorerFrame::RestoreFocus()
{
    if (tlExplorerTree->Count() == 0)
        return;
    // Positions are clamped to what is there now: with child 4 saved and three items left, the
    // item at index 2 gets the focus. If the folder has become empty, the folder itself does.
    TcxTreeListNode* node = tlExplorerTree->Items(std::min(FTopIndex, tlExplorerTree->Count() - 1));
    if (FChildIndex != -1 && node && node->Count() > 0)
        node = node->Items(std::min(FChildIndex, node->Count() - 1));
    if (!node)
        node = tlExplorerTree->Items(0);
    // Clearing first leaves the restored node as the whole selection, so the rule against mixed
    // selections has nothing to object to.
    tlExplorerTree->ClearSelection();
    tlExplorerTree->SetFocusedNode(node);
    node->setSelected(true);
}

void TExplorerFrame::BuildCategories()
{
    tlExplorerTree->BeginUpdate();
    tlExplorerTree->Clear();
    TBaseServer* server = GetBaseServer();
    auto* db = qobject_cast<TIFDatabase*>(GetDatabase());
    // Bit i of the mask stands for TIFDBObject(i), and folders appear in ascending bit order: a
    // mask of 5 gives the folders for 0 and 2.
    for (int i = 0; i < 32; ++i) {
        if (!(FObjectTypes & (1u << i)))
            continue;
        const int32_t kind = ObjectTypeToNodeKind(TIFDBObject(i));
        TcxTreeListNode* node = tlExplorerTree->Add();
        node->SetImageIndex(kind);
        node->SetSelectedIndex(kind);
        QString caption = server ? server->GetKindPluralCaption(kind) : QString::number(kind);
        // Just the caption is extended here; the folder's image index stays 128, so fills still
        // have to address it by that kind.
        if (kind == 128 && db && db->IsFirebird2OrLater() && server)
            caption += QStringLiteral(" / ") + server->GetKindPluralCaption(235);
        node->SetTexts(0, caption);
    }
    tlExplorerTree->EndUpdate();
}

void TExplorerFrame::Fill(int32_t kind)
{
    TExplorerController* controller = ExplorerController();
    IExplorerOwner* owner = controller ? controller->ExplorerOwner() : nullptr;
    if (!owner)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor in a destructor, so it also happens when the owner throws while filling.
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restoreCursor;
    // During Refresh the focus was saved before the folders were cleared; saving again here would
    // overwrite it with the state of the rebuilt tree.
    if (!FRefreshing)
        SaveFocus();
    {
        // The inner block ends the guard before focus is restored and the tree expanded.
        const TUpdateGuard update(tlExplorerTree);
        owner->FillExplorerNodes(kind, tlExplorerTree);
    }
    if (!FRefreshing)
        RestoreFocus();
    tlExplorerTree->FullExpand();
}

void TExplorerFrame::Refresh()
{
    FRefreshing = true;
    // Lowers the flag even when building or filling throws; left up, it would stop later fills
    // from keeping the focus.
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FRefreshing};
    SaveFocus();
    BuildCategories();
    Fill(AllExplorerKinds);
    RestoreFocus();
}

// Answers whether the node may be selected and also changes the selection, since it deselects
// other categories on the way. A node that would be alone is accepted, a category included.
bool TExplorerFrame::CanSelectNode(TcxTreeListNode* node)
{
    QList<TcxTreeListNode*> selected = tlExplorerTree->Selections();
    selected.removeAll(node);
    if (selected.isEmpty())
        return true;
    // Selected categories leave the selection; the node joins only items of its image.
    QList<TcxTreeListNode*> items;
    for (TcxTreeListNode* s : selected) {
        if (!s->Parent())
            s->setSelected(false);
        else
            items << s;
    }
    // A category is refused next to other selected nodes, even if those were categories that have
    // just been deselected.
    if (!node || !node->Parent())
        return false;
    for (TcxTreeListNode* s : items)
        if (NodeImage(s) != NodeImage(node))
            return false;
    return true;
}

void TExplorerFrame::CustomDrawCell(TcxTreeListCustomDrawInfo& info) const
{
    TcxTreeListNode* node = info.Node;
    if (!node)
        return;
    const bool category = !node->Parent();
    auto* data = qobject_cast<TExplObject*>(node->Data());
    // Empty folders and items without data keep the tree's default drawing.
    if ((category && node->Count() == 0) || (!category && !data))
        return;
    info.Font.setBold(node->Count() > 0);
    // The highlight colours need keyboard focus in the tree; without it a selected or focused row
    // gets the button colour instead.
    const bool highlighted = (info.Selected || info.Focused) && tlExplorerTree->hasFocus();
    const QPalette& palette = tlExplorerTree->palette();
    if (highlighted) {
        info.TextColor = palette.color(QPalette::HighlightedText);
        info.Background = palette.color(QPalette::Highlight);
    } else if (info.Selected || info.Focused) {
        info.TextColor = palette.color(QPalette::WindowText);
        info.Background = palette.color(QPalette::Button);
    } else {
        info.TextColor = palette.color(QPalette::WindowText);
        info.Background = palette.color(QPalette::Base);
    }
    info.ExtraColor = highlighted ? QColor(Qt::yellow) : QColor(Qt::blue);
    // A folder with three items gets " (3)" after its caption, while an item whose Text is not
    // blank gets that text in square brackets.
    if (node->Count() > 0)
        info.ExtraText = QStringLiteral(" (%1)").arg(node->Count());
    else if (data && !data->Text.trimmed().isEmpty())
        info.ExtraText = QStringLiteral(" [") + data->Text + QLatin1Char(']');
}

void TExplorerFrame::DoubleClick()
{
    if (!TabByExplorer())
        return;
    TcxTreeListNode* node = tlExplorerTree->FocusedNode();
    // Only items directly below a folder open something; a double click on a folder ends here.
    if (!node || !node->Parent() || node->Level() != 1)
        return;
    TExplorerController* controller = ExplorerController();
    if (IExplorerOwner* owner = controller ? controller->ExplorerOwner() : nullptr)
        owner->ShowSubObject(node->Texts(0), node->ImageIndex());
}

// Creates the frame on the first call and reuses it afterwards, just switching the database. A
// null database throws before anything is created, so the caller's pointer stays unchanged.
void CreateExplorerFrame(TExplorerFrame*& frame, QWidget* owner, TNavBar* navBar, TMetaDatabase* database)
{
    if (!database)
        throw Exception(QStringLiteral("Wrong parameters: database is not assigned"));
    if (!frame) {
        frame = new TExplorerFrame(owner);
        // Attached before the database is set, so the object types are already known when the
        // frame receives it.
        frame->AttachControllers(owner, nullptr, navBar);
    }
    frame->SetDatabase(database);
}

} // namespace harlock
