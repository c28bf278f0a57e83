/*
 * Shows the sub-objects of one owner as a list with a description memo below it, and runs the
 * commands on them. PrepareSubObjFrame binds the frame to a panel and a database and sets up the
 * actions; OpenSubObjFrame then fills the grid for an owner name. Focus changes in the list drive
 * the rest: a changed description is stored or asked about before the next item is shown and the
 * actions are updated. Whether the description is saved is not kept here but asked of the nearest
 * IDescriptionOwner among the parents.
 */
#include "subeditors/SubObjFm.h"

#include "dataview/editors/MemoEditFm.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "foundation/util/UpdateGuard.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/BaseServer.h"
#include "shell/BaseChildF.h"
#include "subeditors/DescriptionOwner.h"
#include "subeditors/SubEditorDialogs.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/core/FormStorage.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

namespace harlock {

namespace {

// tlObjectsKeyDown maps the same keys by their Qt codes, so a shortcut changed here has to be
// changed there too.
constexpr TShortCut VkReturn = 0x0D;
constexpr TShortCut VkInsert = 0x2D;
constexpr TShortCut VkDelete = 0x2E;

} // namespace

TSubObjFrame::TSubObjFrame(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("SubObjFrame"));
    auto* box = Unpadded(new QVBoxLayout(this));
    pcObjects = new TPageControl(this, QStringLiteral("pcObjects"));
    tsPrimary = new TTabSheet(pcObjects, QStringLiteral("tsPrimary"), QStringLiteral("tsPrimary"));
    pcObjects->SetHideTabs(true);
    box->addWidget(pcObjects);
    auto* pageBox = Unpadded(new QVBoxLayout(tsPrimary));
    spDesc = Named("spDesc", new QSplitter(Qt::Vertical, tsPrimary));
    spDesc->setChildrenCollapsible(true);
    pageBox->addWidget(spDesc);

    tlObjects = new TcxTreeList(spDesc, QStringLiteral("tlObjects"));
    tlObjectsName = tlObjects->CreateColumn(QStringLiteral("Name"), QStringLiteral("tlObjectsName"));
    tlObjectsComment =
        tlObjects->CreateColumn(QStringLiteral("Description"), QStringLiteral("tlObjectsComment"));
    PrepareListGrid(tlObjects);

    paDesc = Named("paDesc", new QWidget(spDesc));
    auto* descBox = Unpadded(new QVBoxLayout(paDesc));
    descBox->setSpacing(0);
    frmDescCapt = Named("frmDescCapt", new QLabel(paDesc));
    QFont bold = frmDescCapt->font();
    bold.setBold(true);
    frmDescCapt->setFont(bold);
    frmDescCapt->setAutoFillBackground(true);
    frmDescCapt->setBackgroundRole(QPalette::Dark);
    frmDescCapt->setForegroundRole(QPalette::Base);
    frmDescCapt->setFixedHeight(20);
    descBox->addWidget(frmDescCapt);
    frmDesc = Named("frmDesc", CreateForm<TMemoEditFrame>(paDesc));
    // The memo's focus events reach eventFilter, which switches the memo's shortcuts and calls
    // mmDescExit when the focus leaves.
    frmDesc->Memo()->installEventFilter(this);
    descBox->addWidget(frmDesc);
    spDesc->addWidget(tlObjects);
    spDesc->addWidget(paDesc);
    spDesc->setStretchFactor(0, 1);
    spDesc->setSizes({200, DescriptionHeight});

    TActionList* actions = FrameActions();
    aNew = actions->Add(QStringLiteral("aNew"), QStringLiteral("New..."), VkInsert);
    aEdit = actions->Add(QStringLiteral("aEdit"), QStringLiteral("Edit..."), VkReturn);
    aRename = actions->Add(QStringLiteral("aRename"), QStringLiteral("Rename..."));
    aDrop = actions->Add(QStringLiteral("aDrop"), QStringLiteral("Drop"), VkDelete);
    aDrop->setEnabled(false);
    aDuplicate = actions->Add(QStringLiteral("aDuplicate"), QStringLiteral("Duplicate..."));
    aDuplicate->setVisible(false);
    aReorder = actions->Add(QStringLiteral("aReorder"), QStringLiteral("Reorder..."));
    aReorder->setVisible(false);
    aExportMetadata =
        actions->Add(QStringLiteral("aExportMetadata"), QStringLiteral("E&xport List..."));
    aNew->OnExecute = [this](TAction*) { aNewExecute(); };
    aEdit->OnExecute = [this](TAction*) { aEditExecute(); };
    aRename->OnExecute = [this](TAction*) { miRenameClick(); };
    aDrop->OnExecute = [this](TAction*) { miDropClick(); };
    aDuplicate->OnExecute = [this](TAction*) { aDuplicateExecute(); };
    aReorder->OnExecute = [this](TAction*) { aReorderExecute(); };
    aExportMetadata->OnExecute = [this](TAction*) { aExportMetadataClick(); };
    // Qt triggers the shortcut of an action only if the action is attached to a widget or menu, so
    // all of them are added to the frame itself.
    for (TAction* action : actions->Actions())
        addAction(action);

    frmDesc->OnChange = [this](TMemoEditFrame*) { DescriptionMemoChanged(); };
    tlObjects->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode* previous,
                                             TcxTreeListNode* focused) {
        if (!FFocusEventSuppressed)
            tlObjectsFocusedNodeChanged(previous, focused);
    };
    tlObjects->OnDblClick = [this](TcxTreeList*, const TcxTreeListHitTest& hit) {
        // A double click on the empty area hits no node and must not edit the focused item.
        if (hit.Node && aEdit->isEnabled())
            aEdit->Execute();
    };
    tlObjects->OnEditing = [this](TcxTreeList*, TcxTreeListNode* node, TcxTreeListColumn*,
                                  bool& allow) {
        // The old name is taken before editing starts, because the node's text is already the new
        // one when OnEdited calls RenameItem.
        FOldName = node ? node->Texts(0) : QString();
        Q_UNUSED(allow);
    };
    tlObjects->OnEdited = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListColumn* column,
                                 const QString&, const QString&) { RenameItem(column); };
    tlObjects->OnColumnSizeChanged = [this](TcxTreeList*, int) { SaveColumnWidths(); };
}

TSubObjFrame::~TSubObjFrame()
{
    // The child widgets are destroyed after this body, in the base class. Without the reset, a
    // focus change raised while the tree is torn down would call into a frame whose own part is
    // gone.
    tlObjects->OnFocusedNodeChanged = nullptr;
    OnAction = nullptr;
}

void TSubObjFrame::AfterConstruction()
{
    // A repeated call does nothing.
    if (IsConstructed())
        return;
    TLocalizedFrame::AfterConstruction();
    // The frame's keys work only while it has the focus.
    EnableShortcuts(false);
    frmDesc->EnableShortcuts(false);
    BuildPopupMenu();
    FRefreshFromServer = false;
}

bool TSubObjFrame::IsSwitchableShortcut(TAction* action) const
{
    return action == aNew || action == aEdit || action == aDrop || action == aDuplicate;
}

TMetaDatabase* TSubObjFrame::Database() const
{
    // The cast is unchecked; it holds because SetDatabase stores nothing but TMetaDatabase
    // pointers.
    return static_cast<TMetaDatabase*>(FDatabase.data());
}

// ---------------------------------------------------------------------------------------
// Creation and opening

void PrepareSubObjFrame(TSubObjFrame* frame, QWidget* owner, TStatusBar* statusBar,
                        const QString& ownerName, std::function<bool()> canLeaveItem,
                        TMetaDatabase* database, QWidget* panel)
{
    // Setup comes first, since it rejects a missing database before any action or focus is
    // touched.
    frame->Setup(panel, database, ownerName, std::move(canLeaveItem));
    frame->SetupActions();
    if (owner && owner->isWindow() && frame->tlObjects->isVisible())
        frame->tlObjects->setFocus();
    if (statusBar)
        frame->frmDesc->SetStatusBar(statusBar);
}

void OpenSubObjFrame(TSubObjFrame* frame, bool refresh, const QString& ownerName,
                     TMetaDatabase* database)
{
    frame->Open(ownerName, database, refresh);
    ApplyCurrentAppearance(frame);
}

void TSubObjFrame::Setup(QWidget* panel, TMetaDatabase* database, const QString& ownerName,
                         std::function<bool()> canLeaveItem)
{
    // Checked before any field changes, so a failed call leaves the frame as it was.
    if (!database)
        throw Exception(QStringLiteral("Wrong parameters: database is not assigned"));
    FOwnerName = ownerName;
    FCanLeaveItem = std::move(canLeaveItem);
    SetDatabase(database);
    if (panel)
        PutIntoPanel(panel, this);
    // The widths come from the storage of a parent form, which OwnerChild finds by walking up the
    // parents, so the frame has to be in its panel by now.
    LoadColumnWidths();
    update();
}

void TSubObjFrame::Open(const QString& ownerName, TMetaDatabase* database, bool refresh)
{
    // An empty owner name leaves the database and the grid alone, yet AfterOpen still runs.
    // Otherwise the database is switched before the fill, because the items are read from it.
    if (!ownerName.isEmpty()) {
        FOwnerName = ownerName;
        if (database != Database())
            SetDatabase(database);
        RefreshWith(refresh);
        UpdateActions();
    }
    AfterOpen();
}

void TSubObjFrame::RefreshWith(bool refresh)
{
    // RefreshItems takes no argument; the flag carries the caller's wish for a refresh while the
    // grid is filled.
    const TBusyFlag refreshing(FRefreshFromServer, refresh);
    FillGrid();
}

void TSubObjFrame::SetDatabase(TMetaDatabase* database)
{
    // Returning early for the same database keeps the controls and a description height set by the
    // user as they are.
    if (database == Database())
        return;
    FDatabase = database;
    AdjustControlsToServer(this, database, false);
    if (database)
        UpdateDescriptionPane();
}

// ---------------------------------------------------------------------------------------
// Items

QString TSubObjFrame::GetFocusedName() const
{
    TcxTreeListNode* node = tlObjects->FocusedNode();
    return node ? node->Texts(0) : QString();
}

void TSubObjFrame::SelectItemByName(const QString& name)
{
    // The comparison is exact, including case, and the first match wins. An unknown name leaves
    // the focus where it is.
    for (int i = 0; i < tlObjects->Count(); ++i)
        if (tlObjects->Items(i)->Texts(0) == name) {
            tlObjects->SetFocusedNode(tlObjects->Items(i));
            tlObjects->Items(i)->MakeVisible();
            return;
        }
}

bool TSubObjFrame::HasFocusedItem() const
{
    return !GetFocusedName().isEmpty();
}

void TSubObjFrame::FillGrid()
{
    // The row position is remembered, not the name, since the nodes are about to be deleted and
    // the item may be gone.
    const int focused = tlObjects->FocusedNode() ? tlObjects->FocusedNode()->Index() : 0;
    {
        const TUpdateGuard update(tlObjects);
        tlObjects->Clear();
        RefreshItems();
    }
    // The position is limited to the new last row: after dropping the last of five items, index 4
    // becomes min(4, 3) = 3. An empty list gets no focus, and ShowFocusedItem still runs so the
    // pane follows.
    if (tlObjects->Count() > 0)
        tlObjects->SetFocusedNode(tlObjects->Items(std::min(focused, tlObjects->Count() - 1)));
    ShowFocusedItem();
}

void TSubObjFrame::tlObjectsFocusedNodeChanged(TcxTreeListNode* previous, TcxTreeListNode* focused)
{
    // With unsaved changes there are two ways on. Without FCanLeaveItem the description is stored
    // without asking; with it the callback decides, but only while FindItem still finds the
    // current item, so an item already dropped raises no question.
    if (!IsOwnerSaved()) {
        if (!FCanLeaveItem) {
            StoreDescription();
        } else if (FindItem(FCurrentName)) {
            bool leave = false;
            try {
                leave = FCanLeaveItem();
            } catch (...) {
                // Moving the focus back raises the same event. The flag stops it from re-entering
                // this handler and asking a second time; the exception then goes on to the caller
                // with the old row focused.
                FFocusEventSuppressed = true;
                tlObjects->SetFocusedNode(previous);
                FFocusEventSuppressed = false;
                throw;
            }
            if (!leave) {
                FFocusEventSuppressed = true;
                tlObjects->SetFocusedNode(previous);
                FFocusEventSuppressed = false;
                // A refusal returns before the pane and the actions are touched, as they still
                // belong to the previous row.
                return;
            }
        }
    }
    frmDesc->setEnabled(tlObjects->FocusedNode() != nullptr);
    if (previous != focused)
        ShowFocusedItem();
    UpdateActions();
}

// ---------------------------------------------------------------------------------------
// Owner

void TSubObjFrame::SetOwnerSaved(bool saved)
{
    // The nearest parent that implements the interface is told and the search stops there; with no
    // such parent the call has no effect.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* owner = dynamic_cast<IDescriptionOwner*>(w)) {
            owner->SetDescriptionSaved(saved);
            return;
        }
}

bool TSubObjFrame::IsOwnerSaved() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* owner = dynamic_cast<IDescriptionOwner*>(w))
            return owner->IsDescriptionSaved();
    // Without an owner the description counts as unsaved, so leaving an item stores it or asks.
    return false;
}

TfmBaseChild* TSubObjFrame::OwnerChild() const
{
    // An MDI child is no window of its own: its top level is the main window.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* child = qobject_cast<TfmBaseChild*>(w))
            return child;
    return nullptr;
}

int TSubObjFrame::GetOwnerKind() const
{
    if (TfmBaseChild* child = OwnerChild())
        return child->GetObjectKind();
    return -1;
}

void TSubObjFrame::DescriptionMemoChanged()
{
    // Filling the memo from code raises the same change event as typing. While FLoadingDescription
    // is set the owner must not be marked as changed.
    if (!FLoadingDescription)
        SetOwnerSaved(false);
}

// ---------------------------------------------------------------------------------------
// Description pane

bool TSubObjFrame::KindHasDescriptions() const
{
    return true;
}

void TSubObjFrame::UpdateDescriptionPane()
{
    if (!KindHasDescriptions()) {
        FDescVisible = false;
        spDesc->setSizes({1, 0});
        // The sizes are cut to nothing and the pane is hidden too, so that no empty strip stays
        // below the grid.
        paDesc->hide();
    } else if (!FDescVisible || paDesc->isHidden()) {
        FDescVisible = true;
        paDesc->show();
        // The height is set only when the pane comes back, so a height the user has chosen
        // survives repeated calls. The grid gets the rest and at least 1, because the splitter may
        // still be lower than the pane before its first layout.
        spDesc->setSizes({std::max(1, spDesc->height() - DescriptionHeight), DescriptionHeight});
    }
    tlObjectsComment->SetVisible(FDescVisible);
}

int TSubObjFrame::GetDescriptionHeight() const
{
    return paDesc->height();
}

void TSubObjFrame::SetDescriptionHeight(int value)
{
    // In a splitter 300 high, a value of 80 leaves 220 for the grid. A value above the splitter's
    // height would give a negative share, hence the lower limit of 1.
    spDesc->setSizes({std::max(1, spDesc->height() - value), value});
}

// ---------------------------------------------------------------------------------------
// Actions

void TSubObjFrame::PrepareListGrid(TcxTreeList* grid)
{
    grid->setRootIsDecorated(false);
    grid->SetIncSearch(true);
    grid->SetEditing(false);
    grid->setSortingEnabled(false);
    grid->header()->setSectionsMovable(false);
    grid->header()->setStretchLastSection(true);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // eventFilter acts on tlObjects and the memo only; another grid passed here gets the look but
    // not the keys.
    grid->installEventFilter(this);
}

void TSubObjFrame::SetupOrderActions(bool duplicate, bool reorder)
{
    aDuplicate->setVisible(duplicate);
    aReorder->setVisible(reorder);
    // The popup leaves hidden commands out when it is built, so a change of visibility needs a
    // rebuild.
    BuildPopupMenu();
}

void TSubObjFrame::SetupActions()
{
    SetupOrderActions(false, true);
}

void TSubObjFrame::BuildPopupMenu()
{
    // The menu and its connections are made once. Later calls only refill it, otherwise each
    // rebuild would connect the signals again.
    if (!FPopup) {
        FPopup = Named("pmObjects", new QMenu(this));
        connect(FPopup, &QMenu::aboutToShow, this, [this] { Refresh(); });
        tlObjects->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tlObjects, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            FPopup->popup(tlObjects->viewport()->mapToGlobal(at));
        });
    }
    // QMenu::clear deletes only actions the menu itself owns, here the separators; the shared
    // actions belong elsewhere and can be added again.
    FPopup->clear();
    FPopup->addAction(aNew);
    FPopup->addAction(aEdit);
    if (aRename->isVisible())
        FPopup->addAction(aRename);
    FPopup->addAction(aDrop);
    if (aDuplicate->isVisible()) {
        FPopup->addSeparator();
        FPopup->addAction(aDuplicate);
    }
    if (aReorder->isVisible()) {
        // Duplicate and Reorder form one group, so Reorder brings the separator only when
        // Duplicate has not. With both hidden, just the separator before the export remains.
        if (!aDuplicate->isVisible())
            FPopup->addSeparator();
        FPopup->addAction(aReorder);
    }
    FPopup->addSeparator();
    FPopup->addAction(aExportMetadata);
    if (TBaseServer* server = GetBaseServer())
        FPopup->setTitle(server->GetKindPluralCaption(ItemNodeKind()));
}

int TSubObjFrame::ItemNodeKind() const
{
    const int group = GetObjectKind();
    // A negative group has no node kind, and captions then use nkNone.
    return group < 0 ? int(nkNone) : TBaseServer::ObjectGroupKind(group);
}

void TSubObjFrame::UpdateActions()
{
    UpdateActionStates();
}

void TSubObjFrame::UpdateActionStates()
{
    // Rename, Drop and Duplicate follow the state of Edit, so all four need a focused item with a
    // name. Export needs rows and a registered wizard.
    aEdit->setEnabled(HasFocusedItem());
    aRename->setEnabled(aEdit->isEnabled());
    aDrop->setEnabled(aEdit->isEnabled());
    // Duplicating needs the duplicate wizard of the program.
    aDuplicate->setEnabled(aEdit->isEnabled() && HasFormCreator(creators::kDuplicateObjectOf));
    aExportMetadata->setEnabled(tlObjects->Count() > 0 &&
                                HasFormCreator(creators::kCreateDataExportWizard));
}

void TSubObjFrame::alObjectsUpdate()
{
    UpdateActionStates();
    frmDesc->setEnabled(tlObjects->FocusedNode() != nullptr);
}

void TSubObjFrame::aNewExecute()
{
    // The work comes first and FireAction second, in each command, so a listener sees the result.
    // It fires even when the user cancelled.
    NewItem();
    FireAction(aNew);
}

void TSubObjFrame::aEditExecute()
{
    EditItem();
    FireAction(aEdit);
}

void TSubObjFrame::aDuplicateExecute()
{
    DuplicateItem();
    FireAction(aDuplicate);
}

void TSubObjFrame::aReorderExecute()
{
    ReorderItems();
    FireAction(aReorder);
}

void TSubObjFrame::miDropClick()
{
    if (ConfirmDropItem())
        DropItem();
    FireAction(aDrop);
}

bool TSubObjFrame::ConfirmDropItem()
{
    const QString name = GetFocusedName();
    // Without a name the second part is not evaluated, so no question appears and nothing is
    // dropped.
    return !name.isEmpty() && ConfirmDropObjects(ItemNodeKind(), false, name);
}

void TSubObjFrame::miRenameClick()
{
    TcxTreeListNode* node = tlObjects->FocusedNode();
    const QString name = GetFocusedName();
    if (node && !name.isEmpty()) {
        TBaseServer* server = GetBaseServer();
        QString prompt = Loc("sRenameObjectPrompt", "Enter new name for the %s '%s':");
        // Each pass fills the first remaining %s: "index" and "IX_A" give "Enter new name for the
        // index 'IX_A':". The name goes in last, so a %s inside it is not replaced. Without a
        // server the kind is left empty.
        for (const QString& part :
             {server ? server->GetKindCaption(ItemNodeKind()).toLower() : QString(), name})
            if (const qsizetype at = prompt.indexOf(QStringLiteral("%s")); at >= 0)
                prompt.replace(at, 2, part);
        QString text = name;
        if (InputSubEditorText(Loc("sRenameObject", "Rename Object..."), prompt, text)) {
            // No in-place edit takes place here, so this does by hand what OnEditing and OnEdited
            // do: keep the old name, put the new text into the node, then call RenameItem with the
            // name column.
            FOldName = name;
            node->SetTexts(0, text);
            RenameItem(tlObjectsName);
        }
    }
    FireAction(aRename);
}

void TSubObjFrame::DuplicateItem()
{
    const QString name = GetFocusedName();
    if (name.isEmpty())
        return;
    TDuplicateRequest request;
    request.Name = name;
    request.Kind = GetObjectKind();
    request.Database = Database();
    // The grid is filled again only if the creator ran and reported a change; a cancelled wizard
    // keeps the list and its focus.
    if (CallCreator(creators::kDuplicateObjectOf, request) && request.Changed)
        FillGrid();
}

void TSubObjFrame::aExportMetadataClick()
{
    TDataToolRequest request;
    request.Owner = this;
    request.Control = tlObjects;
    request.Caption = GetExportCaption();
    TBaseServer* server = GetBaseServer();
    // Owner "ORDERS" and the plural caption "Indices" suggest "ORDERS_Indices"; without a server
    // the name ends at the underscore.
    request.FileName =
        FOwnerName + QLatin1Char('_') + (server ? server->GetKindPluralCaption(ItemNodeKind()) : QString());
    CallCreator(creators::kCreateDataExportWizard, request);
}

// ---------------------------------------------------------------------------------------
// Keys, focus and column widths

void TSubObjFrame::tlObjectsKeyDown(int key)
{
    TAction* action = key == Qt::Key_Return || key == Qt::Key_Enter ? aEdit
                      : key == Qt::Key_Insert                        ? aNew
                      : key == Qt::Key_Delete                        ? aDrop
                                                                     : nullptr;
    if (action && action->isEnabled())
        action->Execute();
}

bool TSubObjFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tlObjects) {
        // During an in-place edit the keys belong to the editor: Return ends it and Delete removes
        // text, so neither may reach the commands.
        if (event->type() == QEvent::KeyPress && !tlObjects->IsEditing()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Insert ||
                key == Qt::Key_Delete) {
                // Through the actions only: the frame's shortcuts do the same while they are on.
                tlObjectsKeyDown(key);
                // The key is consumed even if its action is disabled, so the tree does not act on
                // it.
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            FrameEnter();
        } else if (event->type() == QEvent::FocusOut) {
            FrameExit();
        }
    } else if (watched == frmDesc->Memo()) {
        if (event->type() == QEvent::FocusIn)
            frmDesc->EnableShortcuts(true);
        else if (event->type() == QEvent::FocusOut) {
            // The shortcuts go off before the exit handler runs, so they are off even if it opens
            // a dialog or throws.
            frmDesc->EnableShortcuts(false);
            mmDescExit();
        }
    }
    return TLocalizedFrame::eventFilter(watched, event);
}

void TSubObjFrame::FrameEnter()
{
    // The keys are live only while the grid has the focus; otherwise Delete typed in the memo
    // could drop the focused item.
    EnableShortcuts(true);
}

void TSubObjFrame::FrameExit()
{
    EnableShortcuts(false);
}

QString TSubObjFrame::NormalizeLineEnds(QString text)
{
    // Both pair orders are first reduced to "\n", so the last step cannot double a "\r".
    // "a\r\nb\n\rc" becomes "a\nb\nc" and then "a\r\nb\r\nc". A "\r" standing alone is kept.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

QString TSubObjFrame::ColumnWidthsName() const
{
    IServerKind* kind = GetServerKind();
    const QString key = kind ? kind->GetToolSubKey(GetObjectKind()) : QString();
    // The name is stored with the user's layout, so changing it loses saved widths. Object kind 5
    // without a sub key gives "5ColWidth".
    return (key.isEmpty() ? QString::number(GetObjectKind()) : key) + QStringLiteral("ColWidth");
}

void TSubObjFrame::LoadColumnWidths()
{
    // Widths are a convenience: an unreadable value must not make Setup fail, so errors are
    // dropped. Without a parent form or storage nothing is read.
    try {
        TfmBaseChild* owner = OwnerChild();
        if (!owner || !owner->FormStorage())
            return;
        tlObjects->SetColumnWidthsText(owner->FormStorage()->ReadString(ColumnWidthsName(), {}));
    } catch (...) {
    }
}

void TSubObjFrame::SaveColumnWidths()
{
    // Runs on each column resize, from inside the tree's event. Errors are dropped because an
    // exception must not pass through Qt's event handling, and the only loss is the saved width.
    try {
        TfmBaseChild* owner = OwnerChild();
        if (!owner || !owner->FormStorage())
            return;
        owner->FormStorage()->WriteString(ColumnWidthsName(), tlObjects->ColumnWidthsText());
    } catch (...) {
    }
}

} // namespace harlock
