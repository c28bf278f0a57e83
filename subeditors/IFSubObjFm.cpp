/*
 * Runs the editable list of a sub-object tab. FillGrid clears the grid, lets the descendant's
 * LoadItems add nodes through AddItemNode, and then settles the focus. Nodes carry only texts
 * here, so an item is found again by the name in column 0. Text typed in the description pane
 * waits under FDescModified and FCurrentName until the focus or page changes or mmDescExit runs,
 * and is then written into the item. Renames and drops go into the model, and NotifyChanged tells
 * the owner through OnChanged.
 */
#include "subeditors/IFSubObjFm.h"

#include "dataview/editors/MemoEditFm.h"
#include "foundation/util/Exception.h"
#include "foundation/util/StringHelpers.h"
#include "foundation/util/UpdateGuard.h"
#include "ibmodel/IBCaptions.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBTables.h"
#include "metamodel/core/MetaObjects.h"
#include "servers/BaseServer.h"
#include "servers/IFObjectPaths.h"
#include "shell/CommonFunx.h"
#include "subeditors/SubEditorDialogs.h"
#include "widgets/core/Actions.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>

namespace harlock {

TIFSubObjFrame::TIFSubObjFrame(QWidget* parent) : TSubObjFrame(parent)
{
    setObjectName(QStringLiteral("IFSubObjFrame"));
    // FindItemByNode gives null outside the name column, so only the name cell is made bold.
    tlObjects->OnCustomDrawCell = [this](TcxTreeList*, QPainter*, TcxTreeListCustomDrawInfo& info) {
        // New items, not yet on the server, are bold.
        if (TMetaObject* item = FindItemByNode(info.Node, info.Column))
            info.Font.setBold(item->IsNew());
    };
    // Storing has to happen before the page changes, while FCurrentName and the items collection
    // still belong to the page being left. The currentChanged signal below comes after the change
    // and serves only to load the new page.
    pcObjects->OnPageChanging = [this](TPageControl*, TTabSheet*, bool&) {
        pcObjectsPageChanging();
    };
    connect(pcObjects, &QTabWidget::currentChanged, this, [this] { pcObjectsChange(); });
}

TIFSubObjFrame::~TIFSubObjFrame()
{
    // Cleared first, so that nothing fired while the widgets are torn down calls out to the owner
    // or back into a half-destroyed frame.
    OnChanged = nullptr;
    pcObjects->OnPageChanging = nullptr;
}

void TIFSubObjFrame::AfterConstruction()
{
    // A repeated call ends here, so the base's set-up and the shortcut switch run once.
    if (IsConstructed())
        return;
    TSubObjFrame::AfterConstruction();
    EnableShortcuts(false);
}

TIFDatabase* TIFSubObjFrame::GetDatabase() const
{
    return qobject_cast<TIFDatabase*>(Database());
}

void TIFSubObjFrame::NotifyChanged(QObject* sender)
{
    if (OnChanged)
        OnChanged(sender);
}

void TIFSubObjFrame::RefreshItems()
{
    // Without a database nothing is loaded, and the grid stays as FillGrid cleared it.
    if (Database())
        LoadItems(FRefreshFromServer);
    // SelectName counts for one refresh: AddItemNode has compared it by now, and the next refill
    // goes back to the remembered focus.
    SelectName.clear();
}

void TIFSubObjFrame::SetupActions()
{
    TSubObjFrame::SetupActions();
}

QString TIFSubObjFrame::GetDescriptionCaption(const QString& name) const
{
    return GetObjectDescriptionCaption(GetObjectKind(), name);
}

QString TIFSubObjFrame::GetExportCaption() const
{
    return GetExportFromCaption(GetObjectKind(), OwnerName());
}

void TIFSubObjFrame::DescriptionMemoChanged()
{
    // ShowFocusedItem sets the pane's text with this flag up. Without the test, merely moving to
    // another item would count as an edit and mark the owner changed.
    if (FLoadingDescription)
        return;
    FDescModified = true;
    TSubObjFrame::DescriptionMemoChanged();
}

TcxTreeListNode* TIFSubObjFrame::AddItemNode(TMetaObject* item)
{
    TcxTreeListNode* node = tlObjects->Add();
    node->SetTexts(0, QString::fromUtf8(item->GetName()));
    node->SetTexts(1, OneLine(item->GetCommentText()));
    // The node is only noted here; FillGrid focuses it once all items are loaded.
    if (!SelectName.isEmpty() && SelectName == node->Texts(0))
        FNodeToFocus = node;
    return node;
}

TMetaObject* TIFSubObjFrame::FindItemByNode(TcxTreeListNode* node, TcxTreeListColumn* column)
{
    if (!node || !IsNameColumn(column))
        return nullptr;
    TMetaItemsCollection* items = GetItemsCollection();
    return items ? qobject_cast<TMetaObject*>(items->FindByName(node->Texts(0).toUtf8(), -1))
                 : nullptr;
}

TMetaObject* TIFSubObjFrame::FindItem(const QString& name)
{
    TMetaItemsCollection* items = GetItemsCollection();
    const QString wanted = name.isEmpty() ? GetFocusedName() : name;
    if (!items || wanted.isEmpty())
        return nullptr;
    return qobject_cast<TMetaObject*>(items->FindByName(wanted.toUtf8(), -1));
}

TMetaObject* TIFSubObjFrame::FindItemOf(const QString& name, const TProjectFind& find)
{
    // Outside a project the call names the class, which skips virtual dispatch. An override of
    // FindItem can therefore call this method without ending up in itself again.
    auto* project = qobject_cast<TIFProject*>(Database());
    if (!project)
        return TIFSubObjFrame::FindItem(name);
    const QString wanted = name.isEmpty() ? GetFocusedName() : name;
    return wanted.isEmpty() ? nullptr : find(project, OwnerName().toUtf8(), wanted.toUtf8());
}

void TIFSubObjFrame::FillGrid()
{
    // Read before Clear, which takes the focused node and its name away.
    const QString remembered = GetFocusedName();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FFocusEventSuppressed = true;
    FNodeToFocus = nullptr;
    // Qt stacks override cursors, so each set needs exactly one restore. This runs on the normal
    // path and on the throwing one, and lets focus events through again.
    auto finish = [&] {
        FFocusEventSuppressed = false;
        QApplication::restoreOverrideCursor();
    };
    try {
        tlObjects->Clear();
        {
            const TUpdateGuard update(tlObjects);
            RefreshItems();
        }
        // The focus goes to the node matching SelectName, else to the row with the remembered
        // name, else to the first row. After dropping B from A, B, C the remembered B is no longer
        // found, so A gets the focus.
        TcxTreeListNode* node = FNodeToFocus;
        if (!node && tlObjects->Count() > 0) {
            if (!remembered.isEmpty())
                for (int i = 0; i < tlObjects->Count() && !node; ++i)
                    if (tlObjects->Items(i)->Texts(0) == remembered)
                        node = tlObjects->Items(i);
            if (!node)
                node = tlObjects->Items(0);
        }
        if (node) {
            tlObjects->SetFocusedNode(node);
            node->MakeVisible();
        }
        // This also holds when both are null, so an empty list clears the pane instead of leaving
        // the last item's description there.
        if (tlObjects->FocusedNode() == node)
            ShowFocusedItem();
    } catch (...) {
        finish();
        throw;
    }
    finish();
    UpdateActions();
}

void TIFSubObjFrame::ShowFocusedItem()
{
    TMetaObject* item = FindItem(GetFocusedName());
    FLoadingDescription = true;
    frmDesc->BeginUpdate();
    if (item)
        frmDesc->SetText(NormalizeLineEnds(item->GetCommentText()));
    else
        frmDesc->Clear();
    frmDesc->SetModified(false);
    frmDesc->EndUpdate();
    FLoadingDescription = false;
    // Ties the pane's text to this item. A later store goes by this name and not by the focus,
    // which may have moved on.
    FCurrentName = GetFocusedName();
    FDescModified = false;
    frmDescCapt->setText(QLatin1Char(' ') + GetDescriptionCaption(FCurrentName));
}

void TIFSubObjFrame::StorePaneDescription(bool trimCell)
{
    // When the focused node has changed, the grid already stands on the new row, so the edited
    // item has to be found by FCurrentName.
    TMetaObject* item = FindItem(FCurrentName);
    if (!item)
        return;
    const QString text = frmDesc->GetText();
    // The item gets the text as it stands in the pane; trimCell affects only what the grid cell
    // shows.
    item->SetComment(text);
    for (int i = 0; i < tlObjects->Count(); ++i)
        if (tlObjects->Items(i)->Texts(0) == FCurrentName)
            tlObjects->Items(i)->SetTexts(1, trimCell ? TrimWhiteSpace(text) : text);
}

void TIFSubObjFrame::mmDescExit()
{
    if (!FDescModified)
        return;
    StorePaneDescription(false);
    // Lowered before the owner is told, so a further call finds nothing left to store and sends no
    // second notice.
    FDescModified = false;
    NotifyChanged(this);
}

void TIFSubObjFrame::pcObjectsPageChanging()
{
    if (!FDescModified)
        return;
    StorePaneDescription(true);
    FDescModified = false;
    NotifyChanged(this);
}

void TIFSubObjFrame::pcObjectsChange()
{
    UpdateDescriptionPane();
    FillGrid();
    ShowFocusedItem();
    UpdateActions();
    if (OnPageChanged)
        OnPageChanged(this);
}

void TIFSubObjFrame::tlObjectsFocusedNodeChanged(TcxTreeListNode* previous,
                                                 TcxTreeListNode* focused)
{
    // An edited description goes into its item before another item shows.
    if (FDescModified && previous != focused)
        mmDescExit();
    // Must follow the store above, because it replaces the pane's text, FCurrentName and
    // FDescModified.
    if (previous != focused)
        ShowFocusedItem();
    frmDesc->setEnabled(tlObjects->FocusedNode() != nullptr);
    UpdateActions();
}

void TIFSubObjFrame::UpdateActions()
{
    TSubObjFrame::UpdateActions();
    TBaseServer* server = GetBaseServer();
    const int kind = ItemNodeKind();
    if (server) {
        const std::pair<TAction*, int> captions[] = {
            {aNew, 0}, {aEdit, 1}, {aRename, 3}, {aDrop, 2}};
        for (const auto& [action, code] : captions) {
            const QString caption = server->GetActionCaption(code, kind, {});
            // An empty caption means the server has none for this kind, and the action keeps the
            // caption it had.
            if (!caption.isEmpty()) {
                action->SetCaption(caption);
                action->SetHint(caption);
            }
        }
    }
}

void TIFSubObjFrame::RenameItem(TcxTreeListColumn* column)
{
    if (!IsNameColumn(column))
        return;
    TcxTreeListNode* node = tlObjects->FocusedNode();
    if (!node)
        return;
    // The cell already shows the typed text while the model still has FOldName. A blank, refused
    // or failed rename therefore has to put FOldName back into the cell.
    const QString typed = node->Texts(0).trimmed();
    if (typed.isEmpty()) {
        node->SetTexts(0, FOldName);
        return;
    }
    if (typed == FOldName)
        return;
    TMetaObject* item = FindItem(FOldName);
    QString checked = typed;
    // The item itself is passed along with the collection it is in. From here on the name used is
    // checked, as the check left it, and not typed.
    if (!item || !CheckNewObjectName(checked, GetItemObjectType(), GetItemsCollection(), item, true)) {
        node->SetTexts(0, FOldName);
        return;
    }
    node->SetTexts(0, checked);
    try {
        // A rollback exception restores the old name silently; other standard exceptions are shown
        // to the user first.
        DoRenameObject(item, FOldName, checked);
    } catch (const ETransactionRollback&) {
        node->SetTexts(0, FOldName);
        return;
    } catch (const std::exception& e) {
        ShowSubEditorDatabaseError(e, objectName());
        node->SetTexts(0, FOldName);
        return;
    }
    // The pane still shows this item, so its name must follow; under the old name a pending
    // description would find no item to go to.
    FCurrentName = checked;
}

void TIFSubObjFrame::DoRenameObject(TMetaObject* item, const QString&, const QString& newName)
{
    item->SetName(newName.toUtf8());
    NotifyChanged(this);
}

void TIFSubObjFrame::RefillChanged(const QString& focus)
{
    // With no name given SelectName is left alone, and FillGrid falls back on the row that had the
    // focus.
    if (!focus.isEmpty())
        SelectName = focus;
    FillGrid();
    NotifyChanged(this);
}

void TIFSubObjFrame::EditFocusedWith(const std::function<bool(QString& name)>& editor)
{
    // The editor gets the name by reference and may change it, so the refill focuses the row under
    // its new name.
    QString name = GetFocusedName();
    if (!name.isEmpty() && editor(name))
        RefillChanged(name);
}

void TIFSubObjFrame::DropItem()
{
    TMetaObject* item = FindItem(GetFocusedName());
    TMetaCollection* collection = item ? item->GetCollection() : nullptr;
    // The index is -1 when no item is focused or it has no collection. Nothing is dropped then,
    // but OnActionsChanged is still called below.
    const int32_t index = collection ? collection->IndexOfObject(item) : -1;
    if (index >= 0) {
        // Recorded as a pending drop of the owner; the owner window compiles it.
        if (auto* project = qobject_cast<TIFProject*>(Database()))
            project->DropObject(item);
        else if (auto* table = qobject_cast<TIFTable*>(collection->GetOwner()))
            table->DropSubObject(item);
        else
            collection->DeleteItem(index, true);
        RefillChanged();
    }
    if (OnActionsChanged)
        OnActionsChanged(this);
}

bool TIFSubObjFrame::IsListShortcut(TAction* action) const
{
    return action == aRename || action == aReorder || action == aExportMetadata ||
           TSubObjFrame::IsSwitchableShortcut(action);
}

TcxTreeListColumn* TIFSubObjFrame::AddReadOnlyColumn(TcxTreeList* grid, const QString& caption,
                                                     const QString& name, int width, bool check)
{
    TcxTreeListColumn* column = grid->CreateColumn(caption, name);
    if (width > 0)
        column->SetWidth(width);
    column->Properties.ReadOnly = true;
    if (check)
        column->Properties.Kind = ekCheckBox;
    return column;
}

QString TIFSubObjFrame::OneLine(QString text)
{
    // The pairs go first: if single line feeds were replaced before them, "a\r\nb" would keep its
    // carriage return in front of the space.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

void TIFSubObjFrame::PlaceCommentLast(TcxTreeList* grid, TcxTreeListColumn* comment)
{
    QHeaderView* header = grid->header();
    // moveSection works with visual positions, so the column's logical index is translated first.
    // In a grid of four columns the target position is 3.
    header->moveSection(header->visualIndex(comment->ItemIndex()), grid->ColumnCount() - 1);
    comment->SetWidth(200);
}

QMenu* TIFSubObjFrame::PopupMenuWithoutExportSeparator()
{
    QMenu* menu = PopupMenu();
    const QList<QAction*> items = menu->actions();
    const qsizetype exportAt = items.indexOf(aExportMetadata);
    // Testing for more than 0 covers both a menu without the export action (-1) and one that
    // starts with it (0), where there is no entry before it to look at.
    if (exportAt > 0 && items[exportAt - 1]->isSeparator())
        menu->removeAction(items[exportAt - 1]);
    return menu;
}

} // namespace harlock
