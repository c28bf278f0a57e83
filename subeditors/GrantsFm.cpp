/*
 * Shows privileges as a grid of objects against privilege columns, with a second grid for the
 * columns of the focused relation, and changes them by cell or in bulk. The frame keeps no
 * privilege model: it asks its owner through callbacks such as OnFill, OnGetPrivileges and OnQuery
 * and hands changes back through OnSetPrivilege or OnSetPrivileges. Cells store image indexes that
 * stand for privilege states. Edits go through SetCell, steered by FApplyChanges and
 * FSingleChange, which callers set before and clear after. Two timers delay the column grid and
 * the action states until the focus rests.
 */
#include "subeditors/GrantsFm.h"

#include "ibmodel/IBObjectCodes.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/BaseServer.h"
#include "shell/ImagesDm.h"
#include "widgets/core/Actions.h"
#include "widgets/core/AlignLayout.h"
#include "widgets/core/Controls.h"
#include "widgets/core/FormStorage.h"
#include "widgets/core/ImageLists.h"
#include "widgets/core/Splitter.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace harlock {

namespace {

// The marker bits of a row are kept under this role in its first cell.
constexpr int MarkerRole = Qt::UserRole + 1;
// The hidden object type column, which holds the SortGroup number of the row.
constexpr int GroupColumn = 1;
constexpr TColor clInactiveCaption = int32_t(0x80000003);

// Qt stacks override cursors, so nested uses restore correctly, and the destructor restores the
// cursor when a callback throws too.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Begin/end update of a grid that ends inside an exception too.
struct GridUpdate {
    explicit GridUpdate(TcxTreeList* list) : List(list) { List->BeginUpdate(); }
    ~GridUpdate() { List->EndUpdate(); }
    TcxTreeList* List;
};

// The order of the kinds when grouped by type.
int SortGroup(int kind)
{
    switch (kind) {
    case nkTable:
        return 10;
    case nkView:
        return 20;
    case nkUser:
        return 30;
    case nkRole:
        return 40;
    case nkProcedure:
        return 50;
    case nkTrigger:
        return 60;
    case nkDBTrigger:
        return 70;
    default:
        return 80;
    }
}

} // namespace

// Together with ImageToPrivilege this ties the picture in a cell to its state; the two must stay
// inverse, because the cells are the place the state is read back from.
int TGrantsFrame::PrivilegeToImage(int state)
{
    return state == pstGranted           ? ImageGranted
           : state == pstWithGrantOption ? ImageGrantOption
                                         : ImageNotGranted;
}

// An image other than the two granted ones reads as not granted.
TPrivilegeState TGrantsFrame::ImageToPrivilege(int image)
{
    return image == ImageGranted       ? pstGranted
           : image == ImageGrantOption ? pstWithGrantOption
                                       : pstNotGranted;
}

// Tells what kind of object privileges are granted on. Tables and views both count as relations;
// kinds that cannot be a target here, such as users and triggers, give gokNone.
TGrantObjectKind TGrantsFrame::GetGrantObjectType(int objectKind)
{
    switch (objectKind) {
    case nkTable:
    case nkView:
        return gokRelation;
    case nkField:
        return gokColumn;
    case nkProcedure:
        return gokProcedure;
    case nkFunction:
        return gokFunction;
    case nkRole:
        return gokRole;
    case nkGenerator:
        return gokGenerator;
    case nkDomain:
        return gokDomain;
    case nkException:
        return gokException;
    case nkCollation:
        return gokCollation;
    default:
        return gokNone;
    }
}

// The other side of a grant: the kinds that can receive privileges. A view or procedure can be on
// both sides, a table gives gkNone.
TGranteeKind TGrantsFrame::GetGranteeType(int objectKind)
{
    switch (objectKind) {
    case nkUser:
    case nkEmbeddedUser:
        return gkUser;
    case nkRole:
        return gkRole;
    case nkProcedure:
        return gkProcedure;
    case nkTrigger:
    case nkDBTrigger:
        return gkTrigger;
    case nkView:
        return gkView;
    default:
        return gkNone;
    }
}

TGrantsFrame::TGrantsFrame(QWidget* parent) : TLocalizedFrame(parent)
{
    // Stays set until the end of the constructor, so that handlers fired while the lists are built
    // return early instead of using timers and actions that do not exist yet.
    FUpdating = true;
    setObjectName(QStringLiteral("GrantsFrame"));
    auto* layout = new TAlignLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    tlGrants = new TcxTreeList(this, QStringLiteral("tlGrants"));
    tlcGrantsObjectName = tlGrants->CreateColumn(QStringLiteral("Object Name"), QStringLiteral("tlcGrantsObjectName"));
    tlcGrantsObjectType = tlGrants->CreateColumn(QString(), QStringLiteral("tlcGrantsObjectType"));
    // FTag carries the privilege number of a column, and ColumnPrivilege reads it back. The name
    // and type columns get -1, which marks them as holding no privilege. The cells are read-only
    // to the tree because changes go through SetCell.
    auto privilegeColumn = [](TcxTreeList* list, const char* caption, const char* name, int tag) {
        TcxTreeListColumn* column = list->CreateColumn(QString::fromLatin1(caption), QString::fromLatin1(name));
        column->FTag = tag;
        column->SetWidth(65);
        column->Properties.ReadOnly = true;
        list->headerItem()->setTextAlignment(column->ItemIndex(), Qt::AlignCenter);
        return column;
    };
    tlcGrantsSelect = privilegeColumn(tlGrants, "Select", "tlcGrantsSelect", prvSelect);
    tlcGrantsInsert = privilegeColumn(tlGrants, "Insert", "tlcGrantsInsert", prvInsert);
    tlcGrantsUpdate = privilegeColumn(tlGrants, "Update", "tlcGrantsUpdate", prvUpdate);
    tlcGrantsDelete = privilegeColumn(tlGrants, "Delete", "tlcGrantsDelete", prvDelete);
    tlcGrantsExecute = privilegeColumn(tlGrants, "Execute", "tlcGrantsExecute", prvExecute);
    tlcGrantsReferences =
        privilegeColumn(tlGrants, "References", "tlcGrantsReferences", prvReferences);
    tlcGrantsUsage = privilegeColumn(tlGrants, "Usage", "tlcGrantsUsage", prvUsage);
    tlcGrantsObjectName->FTag = -1;
    tlcGrantsObjectName->Properties.ReadOnly = true;
    tlcGrantsObjectName->SetWidth(180);
    tlcGrantsObjectName->FMinWidth = 160;
    tlcGrantsObjectType->FTag = -1;
    tlcGrantsObjectType->SetVisible(false);

    paColPrivs = Named("paColPrivs", new QWidget(this));
    auto* paneBox = Unpadded(new QVBoxLayout(paColPrivs));
    paneBox->setSpacing(0);
    paCapt = Named("paCapt", new QLabel(paColPrivs));
    paCapt->setAutoFillBackground(true);
    paCapt->setBackgroundRole(QPalette::Dark);
    paCapt->setForegroundRole(QPalette::Base);
    paCapt->setFixedHeight(18);
    paneBox->addWidget(paCapt);
    tlColGrants = new TcxTreeList(paColPrivs, QStringLiteral("tlColGrants"));
    tlcColGrantsObjectName = tlColGrants->CreateColumn(QStringLiteral("Column Name"), QStringLiteral("tlcColGrantsObjectName"));
    tlcColGrantsObjectName->FTag = -1;
    tlcColGrantsObjectName->SetWidth(180);
    tlcColGrantsUpdate = privilegeColumn(tlColGrants, "Update", "tlcColGrantsUpdate", prvUpdate);
    tlcColGrantsReferences =
        privilegeColumn(tlColGrants, "References", "tlcColGrantsReferences", prvReferences);
    paneBox->addWidget(tlColGrants);

    // The pane is docked before the splitter, so that the splitter lies above it; the main grid
    // then takes the remaining space.
    layout->AddControl(paColPrivs, alBottom);
    SetAlignedExtent(paColPrivs, alBottom, 99);
    Splitter = new TSplitter(this, QStringLiteral("Splitter"));
    layout->AddControl(Splitter, alBottom);
    Splitter->SetControl(paColPrivs);
    Splitter->SetOpenSize(99);
    layout->AddControl(tlGrants, alClient);
    Splitter->AfterClose = [this](TSplitter*) { SplitterBeforeClose(); };

    // Both lists share the same handlers and pass themselves along. Each is captured by value,
    // since the loop variable is gone when a handler runs.
    for (TcxTreeList* list : {tlGrants, tlColGrants}) {
        list->setRootIsDecorated(false);
        list->SetEditing(false);
        list->setSortingEnabled(false);
        list->setSelectionBehavior(QAbstractItemView::SelectItems);
        list->setAllColumnsShowFocus(false);
        list->header()->setStretchLastSection(false);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        // The filter is how the frame notices focus entering a list and the space key.
        list->installEventFilter(this);
        list->OnCustomDrawCell = [this](TcxTreeList* sender, QPainter* painter, TcxTreeListCustomDrawInfo& info) {
            tlGrantsCustomDrawCell(sender, painter, info);
        };
        list->OnDblClick = [this](TcxTreeList* sender, const TcxTreeListHitTest& hit) {
            tlGrantsDblClick(sender, hit.Node, hit.Column ? hit.Column->ItemIndex() : -1);
        };
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& pos) {
            tlGrantsContextPopup(list, list->viewport()->mapToGlobal(pos));
        });
        // Row changes are reported through OnFocusedNodeChanged; this connection adds moves
        // between columns, which alter what Grant and Revoke act on.
        connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, list](const QModelIndex& current, const QModelIndex& previous) {
                    if (current.column() != previous.column())
                        tlGrantsFocusedColumnChanged(list);
                });
    }
    tlGrants->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode* previous, TcxTreeListNode* focused) {
        // Moving between the cells of one row keeps the object.
        if (previous == focused && focused) {
            RestartActionTimer();
            return;
        }
        tlGrantsFocusedNodeChanged(focused);
    };
    tlColGrants->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode*) {
        RestartActionTimer();
    };
    if (dmImages())
        tlGrants->SetImages(dmImages()->ImageList);

    ColTimer = Named("ColTimer", new QTimer(this));
    ColTimer->setSingleShot(true);
    // With 100 ms of delay, running through the rows with an arrow key does not query the columns
    // of each object passed.
    ColTimer->setInterval(100);
    connect(ColTimer, &QTimer::timeout, this, &TGrantsFrame::ColTimerTimer);
    ActionTimer = Named("ActionTimer", new QTimer(this));
    ActionTimer->setSingleShot(true);
    // Longer than the column delay, because working out the action states goes through all rows
    // and asks the owner about each.
    ActionTimer->setInterval(500);
    connect(ActionTimer, &QTimer::timeout, this, &TGrantsFrame::ActionTimerTimer);

    TActionList* actions = FrameActions();
    // One handler serves several actions and tells them apart by the sender. The actions start
    // disabled until ActionTimerTimer has looked at the cells.
    auto add = [&](const char* name, const char* caption, int image, void (TGrantsFrame::*handler)(TAction*)) {
        TAction* action = actions->Add(QString::fromLatin1(name), QString::fromLatin1(caption), scNone, image);
        action->SetCategory(QStringLiteral("Grant"));
        action->setEnabled(false);
        action->OnExecute = [this, handler](TAction* sender) { (this->*handler)(sender); };
        addAction(action);
        return action;
    };
    aGrant = add("aGrant", "Grant", ImageGranted, &TGrantsFrame::aGrantExecute);
    aRevoke = add("aRevoke", "Revoke", ImageNotGranted, &TGrantsFrame::aGrantExecute);
    aGrantWithGO = add("aGrantWithGO", "Grant with Grant Option", ImageGrantOption, &TGrantsFrame::aGrantExecute);
    aGrantWithGO->SetHint(QStringLiteral("Grant with grant option"));
    aGrantAll = add("aGrantAll", "Grant All", 388, &TGrantsFrame::aGrantAllExecute);
    aRevokeAll = add("aRevokeAll", "Revoke All", 392, &TGrantsFrame::aGrantAllExecute);
    aGrantAllWGO = add("aGrantAllWGO", "Grant All with Grant Option ", 390, &TGrantsFrame::aGrantAllExecute);
    aGrantOnAll = add("aGrantOnAll", "Grant on All", 389, &TGrantsFrame::aGrantOnAllExecute);
    aRevokeOnAll = add("aRevokeOnAll", "Revoke on All", 393, &TGrantsFrame::aGrantOnAllExecute);
    aGrantOnAllWGO = add("aGrantOnAllWGO", "Grant on All with Grant Option", 391, &TGrantsFrame::aGrantOnAllExecute);
    aGrantAllOnAll = add("aGrantAllOnAll", "Grant All on All", 388, &TGrantsFrame::aGrantAllOnAllExecute);
    aRevokeAllOnAll = add("aRevokeAllOnAll", "Revoke All on All", 392, &TGrantsFrame::aGrantAllOnAllExecute);

    FActiveList = tlGrants;
    paColPrivs->hide();
    Splitter->hide();
    FUpdating = false;
}

TGrantsFrame::~TGrantsFrame()
{
    FUpdating = true;
    // The lists outlive this part of the frame (QWidget deletes them): what they report
    // while they go must not reach it.
    for (TcxTreeList* list : {tlGrants, tlColGrants}) {
        list->OnFocusedNodeChanged = nullptr;
        list->OnCustomDrawCell = nullptr;
        list->OnDblClick = nullptr;
        list->removeEventFilter(this);
        disconnect(list, nullptr, this, nullptr);
        // The selection model is a sender of its own, so disconnecting the list does not cover its
        // connection.
        disconnect(list->selectionModel(), nullptr, this, nullptr);
    }
}

TMetaDatabase* TGrantsFrame::Database() const
{
    return qobject_cast<TMetaDatabase*>(FDatabase.data());
}

// Just stores the database; the rows stay as they are until Refresh is called.
void TGrantsFrame::SetDatabase(TMetaDatabase* database)
{
    FDatabase = database;
}

void TGrantsFrame::SetPopupMenu(QMenu* menu)
{
    FPopupMenu = menu;
}

TImageList* TGrantsFrame::MenuImages() const
{
    if (dmImages() && dmImages()->MenuImages)
        return dmImages()->MenuImages;
    // Fallback when the shared image module is not there: a list of the frame's own, made on first
    // use and then kept.
    if (!FOwnMenuImages)
        FOwnMenuImages = CreateMenuImages(const_cast<TGrantsFrame*>(this));
    return FOwnMenuImages;
}

// A null node and a row whose marker was not written yet both give 0, that is no marks.
int TGrantsFrame::RowMarker(const TcxTreeListNode* node)
{
    return node ? node->data(0, MarkerRole).toInt() : 0;
}

// The image index of a row is its object kind. Giving a row another picture would therefore change
// what its privileges are asked and set for.
int TGrantsFrame::RowKind(const TcxTreeListNode* node)
{
    return node ? node->ImageIndex() : int(nkNone);
}

// Without an OnQuery handler each question is answered with no. Editable is then false as well,
// and the frame is read-only.
bool TGrantsFrame::Query(const QString& name, int question, int kind) const
{
    return OnQuery && OnQuery(const_cast<TGrantsFrame*>(this), name, question, kind);
}

bool TGrantsFrame::Editable() const
{
    return Database() && Query(FCurrentName, gqEditable, nkNone);
}

// A handler replaces the built-in rule entirely; the two are not combined.
bool TGrantsFrame::Applies(int privilege, int grantObjectType) const
{
    if (OnIsPrivilegeApplicable)
        return OnIsPrivilegeApplicable(const_cast<TGrantsFrame*>(this), privilege, grantObjectType);
    return IsPrivilegeApplicable(privilege, grantObjectType);
}

// A row of the column grid stands for a column of the focused object, so its privileges are judged
// by that object's type. The two methods below follow the same pattern for name and kind.
int TGrantsFrame::RowGrantType(TcxTreeList* list, const TcxTreeListNode* node) const
{
    return list == tlGrants ? GetGrantObjectType(RowKind(node)) : FCurrentType;
}

QString TGrantsFrame::RowObjectName(TcxTreeList* list, const TcxTreeListNode* node) const
{
    return list == tlGrants ? node->Texts(0) : FCurrentName;
}

int TGrantsFrame::RowObjectKind(TcxTreeList* list, const TcxTreeListNode* node) const
{
    return list == tlGrants ? RowKind(node) : RowKind(tlGrants->FocusedNode());
}

// Relies on privilege numbers being positive; -1 from ColumnPrivilege means an unknown column or
// one without a privilege.
bool TGrantsFrame::IsPrivilegeColumn(TcxTreeList* list, int column) const
{
    return ColumnPrivilege(list, column) > 0;
}

int TGrantsFrame::ColumnPrivilege(TcxTreeList* list, int column) const
{
    TcxTreeListColumn* c = list ? list->Columns(column) : nullptr;
    return c ? c->FTag : -1;
}

QString TGrantsFrame::DisplayName(const QString& name, int kind) const
{
    if (!GetBaseServer() || !Database())
        return name;
    return BuildExplorerName(Database(), name, kind);
}

void TGrantsFrame::RestartActionTimer()
{
    // Starting a running QTimer begins its interval again, so a burst of moves or edits ends in
    // one update.
    ActionTimer->start();
}

// ---------------------------------------------------------------- filling

void TGrantsFrame::Refresh()
{
    // OnFill is expected to call AddObject for each object. While FPending is set, those rows
    // collect in the vector, are sorted once and join the tree in one insertion, instead of the
    // grid being sorted again for each row.
    if (!Database() || !OnFill)
        return;
    WaitCursor wait;
    std::vector<TcxTreeListNode*> pending;
    // Keeps the focus handler from taking over a current object while rows are deleted and
    // inserted.
    FFocusDetached = true;
    try {
        GridUpdate update(tlGrants);
        tlGrants->Clear();
        // Points to a local vector, so it must be reset on both ways out of this block.
        FPending = &pending;
        OnFill(this);
        FPending = nullptr;
        SortRows(pending);
        QList<QTreeWidgetItem*> items;
        items.reserve(qsizetype(pending.size()));
        for (TcxTreeListNode* node : pending)
            items.append(node);
        tlGrants->invisibleRootItem()->addChildren(items);
    } catch (...) {
        FPending = nullptr;
        // Rows that already joined the tree belong to it; those without a tree have no other owner
        // and are deleted here.
        for (TcxTreeListNode* node : pending)
            if (!node->treeWidget())
                delete node;
        FFocusDetached = false;
        throw;
    }
    FFocusDetached = false;
    if (tlGrants->Count() > 0)
        tlGrants->SetFocusedNode(tlGrants->Items(0));
    // Called directly because focus changes were ignored until now. With an empty grid it gets
    // null and clears the current name and type.
    tlGrantsFocusedNodeChanged(tlGrants->FocusedNode());
}

void TGrantsFrame::ReadMarker(TcxTreeListNode* node, const std::optional<TIBPrivilegeRecord>& record, int flags)
{
    // Built from nothing each time, so marks that no longer hold disappear. An object with
    // privileges on columns alone gets a column mark together with MarkNoPrivileges, as it has no
    // record of its own.
    int marker = 0;
    if (flags & cpfUpdate)
        marker |= MarkColumnUpdate;
    if (flags & cpfReferences)
        marker |= MarkColumnReferences;
    if (!record)
        marker |= MarkNoPrivileges;
    SetMarker(node, marker);
}

void TGrantsFrame::SetMarker(TcxTreeListNode* node, int marker)
{
    const QVariant value = node->data(0, MarkerRole);
    // Writing an equal value would still cause a repaint. A first marker of 0 is written, because
    // the cell holds no valid value before.
    if (!value.isValid() || value.toInt() != marker)
        node->setData(0, MarkerRole, marker);
}

void TGrantsFrame::AddObject(const QString& name, const QString& column, int kind)
{
    std::optional<TIBPrivilegeRecord> record;
    int flags = 0;
    // A column goes to the lower grid and is asked for by the focused object's name and kind plus
    // the column name. Without a focused row nothing is asked, and the record stays empty.
    if (kind == nkField) {
        TcxTreeListNode* focused = tlGrants->FocusedNode();
        if (focused && OnGetPrivileges)
            OnGetPrivileges(this, FCurrentName, flags, record, RowKind(focused), column);
        auto* node = new TcxTreeListNode;
        node->SetValues(0, name);
        node->SetImageIndex(kind);
        node->SetSelectedIndex(kind);
        FillRow(record, node, true);
        tlColGrants->addTopLevelItem(node);
        return;
    }
    if (OnGetPrivileges)
        OnGetPrivileges(this, name, flags, record, kind, {});
    const bool columnPrivileges = flags & (cpfUpdate | cpfReferences);
    // An object whose privileges are all on its columns has no record but is still kept, or those
    // grants could not be found with empty objects hidden.
    if (FHideEmpty && !record && !columnPrivileges)
        return;
    // The filter compares the beginning of the name without regard to case: emp keeps EMPLOYEE but
    // not TEMP.
    if (!FNameFilter.isEmpty() && !name.startsWith(FNameFilter, Qt::CaseInsensitive))
        return;
    auto* node = new TcxTreeListNode;
    // The last cell first: the row's values are allocated once.
    node->SetValues(tlGrants->ColumnCount() - 1, QVariant());
    node->SetValues(0, name);
    node->SetValues(GroupColumn, SortGroup(kind));
    node->SetImageIndex(kind);
    node->SetSelectedIndex(kind);
    // ReadMarker comes before FillRow: it replaces the whole marker, while FillRow adds the marks
    // of an owner to it.
    ReadMarker(node, record, flags);
    FillRow(record, node, false);
    // During Refresh the row is handed over and sorted later. Outside it, the row joins at once
    // and the whole grid is sorted again.
    if (FPending) {
        FPending->push_back(node);
        return;
    }
    tlGrants->addTopLevelItem(node);
    ApplySorting();
}

void TGrantsFrame::FillRow(const std::optional<TIBPrivilegeRecord>& record, TcxTreeListNode* node, bool columnRow)
{
    TcxTreeList* list = columnRow ? tlColGrants : tlGrants;
    const QString name = columnRow ? FCurrentName : node->Values(0).toString();
    const int kind = columnRow ? RowKind(tlGrants->FocusedNode()) : RowKind(node);
    // Ownership beats the record: the owner of an object is shown with the grant option in each
    // privilege column, whatever was granted explicitly.
    const bool owned = Query(name, gqOwner, kind);
    for (int c = 0; c < list->ColumnCount(); ++c) {
        const int privilege = ColumnPrivilege(list, c);
        if (privilege <= 0)
            continue;
        int image = ImageNotGranted;
        if (owned)
            image = ImageGrantOption;
        else if (record)
            image = PrivilegeToImage((*record)[size_t(privilege)]);
        // Unchanged cells are left alone: a refresh of a large grid repaints what changed.
        const QVariant current = node->Values(c);
        if (!current.isValid() || current.toInt() != image)
            node->SetValues(c, image);
    }
    // An owner holds the column privileges of a relation too, so both marks are added without
    // asking for each column.
    if (!columnRow && owned && GetGrantObjectType(kind) == gokRelation)
        SetMarker(node, RowMarker(node) | MarkColumnUpdate | MarkColumnReferences);
}

// Rereads the states of the rows already listed; it neither adds nor removes objects, so the
// hide-empty setting is not applied again.
void TGrantsFrame::RefreshPrivileges()
{
    if (!Database())
        return;
    FUpdating = true;
    FFocusDetached = true;
    try {
        GridUpdate update(tlGrants);
        const bool editable = Editable();
        for (int i = 0; i < tlGrants->Count(); ++i) {
            TcxTreeListNode* node = tlGrants->Items(i);
            if (editable) {
                std::optional<TIBPrivilegeRecord> record;
                int flags = 0;
                if (OnGetPrivileges)
                    OnGetPrivileges(this, node->Values(0).toString(), flags, record, RowKind(node), {});
                ReadMarker(node, record, flags);
                FillRow(record, node, false);
            } else {
                SetMarker(node, MarkNoPrivileges);
                // When the frame is not editable the cells are emptied, not set to not granted: an
                // invalid value means the state is not known and draws no image.
                for (int c = 0; c < tlGrants->ColumnCount(); ++c)
                    if (IsPrivilegeColumn(tlGrants, c) && node->Values(c).isValid())
                        node->SetValues(c, QVariant());
            }
        }
    } catch (...) {
        FUpdating = false;
        FFocusDetached = false;
        throw;
    }
    // Both flags have to be down before the call below, which returns at once while either is set.
    // That call restarts the timer that reloads the column grid.
    FUpdating = false;
    FFocusDetached = false;
    tlGrantsFocusedNodeChanged(tlGrants->FocusedNode());
}

// ---------------------------------------------------------------- sorting

void TGrantsFrame::SortRows(std::vector<TcxTreeListNode*>& rows) const
{
    // Group and name are read from the nodes once, not at each comparison.
    struct Key {
        int Group;
        QString Name;
        TcxTreeListNode* Node;
    };
    std::vector<Key> keys;
    keys.reserve(rows.size());
    // Without grouping the group is 0 for each row and the name decides alone. With grouping,
    // table B (10) comes before view A (20); without it A comes first.
    for (TcxTreeListNode* node : rows)
        keys.push_back({FGroupByType ? node->Values(GroupColumn).toInt() : 0, node->Values(0).toString(), node});
    // A stable sort keeps rows with equal keys in their earlier order, so sorting again does not
    // shuffle them.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.Group != b.Group)
            return a.Group < b.Group;
        return QString::compare(a.Name, b.Name, Qt::CaseInsensitive) < 0;
    });
    for (size_t i = 0; i < keys.size(); ++i)
        rows[i] = keys[i].Node;
}

void TGrantsFrame::ApplySorting()
{
    // Taking the rows out loses the current cell, so the node and column are noted first. The node
    // stays valid, because the rows are moved and not recreated.
    TcxTreeListNode* focused = tlGrants->FocusedNode();
    const int column = tlGrants->currentColumn();
    // The earlier value is restored at the end, so a caller that already detached the focus stays
    // detached.
    const bool detached = FFocusDetached;
    FFocusDetached = true;
    std::vector<TcxTreeListNode*> rows;
    {
        GridUpdate update(tlGrants);
        // Until addChildren below the nodes belong to no tree.
        const QList<QTreeWidgetItem*> taken = tlGrants->invisibleRootItem()->takeChildren();
        rows.reserve(size_t(taken.size()));
        for (QTreeWidgetItem* item : taken)
            rows.push_back(static_cast<TcxTreeListNode*>(item));
        SortRows(rows);
        QList<QTreeWidgetItem*> items;
        items.reserve(qsizetype(rows.size()));
        for (TcxTreeListNode* node : rows)
            items.append(node);
        tlGrants->invisibleRootItem()->addChildren(items);
        // Set while still detached: the same object is focused as before, so the column grid need
        // not be reloaded. A column of -1, meaning no current cell, becomes 0.
        if (focused)
            tlGrants->setCurrentItem(focused, std::max(0, column));
    }
    FFocusDetached = detached;
}

void TGrantsFrame::SetGroupByType(bool value)
{
    // Each row carries its group number whether or not grouping is on, so switching needs a new
    // sort but no new fill.
    FGroupByType = value;
    ApplySorting();
}

// ---------------------------------------------------------------- changing cells

TIBPrivilegeRecord TGrantsFrame::RowRecord(TcxTreeList* list, TcxTreeListNode* node) const
{
    // Collects the states shown in a row. Privileges without a column in this list, or with an
    // empty cell, keep their value-initialised state; the column grid supplies Update and
    // References alone.
    TIBPrivilegeRecord record{};
    for (int c = 0; c < list->ColumnCount(); ++c) {
        const int privilege = ColumnPrivilege(list, c);
        const QVariant value = node->Values(c);
        if (privilege > 0 && value.isValid())
            record[size_t(privilege)] = ImageToPrivilege(value.toInt());
    }
    return record;
}

void TGrantsFrame::SetCell(TcxTreeList* list, TcxTreeListNode* node, int column, int image)
{
    // The owner may run an event loop (the compile dialog) while it takes the change: the
    // column grid is not refilled under it meanwhile.
    ++FHandingOver;
    const auto done = qScopeGuard([this] { --FHandingOver; });
    // The owner is told before the cell changes. If it throws, the guard still lowers the counter
    // and the cell keeps its old image.
    tlGrantsDataChanging(list, node, column, image);
    node->SetValues(column, image);
}

// Passes a changed cell on to the owner in one of two ways. With FSingleChange set, the one
// privilege goes out through OnSetPrivilege. Without it the new states gather in FPrivileges, and
// the whole record goes out through OnSetPrivileges on the call that has FApplyChanges set.
void TGrantsFrame::tlGrantsDataChanging(TcxTreeList* list, TcxTreeListNode* node, int column, int newImage)
{
    if (FUpdating || !node || !IsPrivilegeColumn(list, column) || !Editable())
        return;
    const int type = RowGrantType(list, node);
    const int privilege = ColumnPrivilege(list, column);
    const TPrivilegeState state = ImageToPrivilege(newImage);
    const bool applies = Applies(privilege, type);
    if (!FSingleChange && applies)
        FPrivileges[size_t(privilege)] = state;
    if (!FApplyChanges)
        return;
    if (list == tlColGrants) {
        TcxTreeListNode* object = tlGrants->FocusedNode();
        if (!object)
            return;
        const int kind = RowKind(object);
        const QString columnName = node->Texts(0);
        if (!FSingleChange) {
            if (OnSetPrivileges)
                OnSetPrivileges(this, FCurrentName, FPrivileges, kind, columnName);
        } else if (applies && OnSetPrivilege) {
            OnSetPrivilege(this, FCurrentName, state, privilege, kind, columnName);
        }
        // A change to a column can add or remove the column mark on the object's own row in the
        // upper grid, so that row's marker is read again.
        std::optional<TIBPrivilegeRecord> record;
        int flags = 0;
        if (OnGetPrivileges)
            OnGetPrivileges(this, FCurrentName, flags, record, kind, {});
        ReadMarker(object, record, flags);
        // ReadMarker has just replaced the marker, so an owner's marks must be added again.
        if (Query(FCurrentName, gqOwner, kind))
            object->setData(0, MarkerRole, RowMarker(object) | MarkColumnUpdate | MarkColumnReferences);
        tlGrants->viewport()->update();
    } else {
        const int kind = RowKind(node);
        const QString name = DisplayName(node->Texts(0), kind);
        if (!FSingleChange) {
            if (OnSetPrivileges)
                OnSetPrivileges(this, name, FPrivileges, kind, {});
        } else if (applies && OnSetPrivilege) {
            OnSetPrivilege(this, name, state, privilege, kind, {});
        }
    }
    // Reported after the owner has received the change, with the list it came from.
    if (OnChanged)
        OnChanged(list);
}

// Moves a cell to its next state. With the right to pass on grants the cycle is not granted,
// granted, with grant option and back; without it, it alternates between granted and not granted.
void TGrantsFrame::tlGrantsKeyPress(TcxTreeList* list, int key)
{
    if (key != Qt::Key_Space || FUpdating || list != FActiveList)
        return;
    TcxTreeListNode* node = list->FocusedNode();
    const int column = list->currentColumn();
    if (!node || !IsPrivilegeColumn(list, column) || !Editable())
        return;
    if (list == tlColGrants && !tlGrants->FocusedNode())
        return;
    if (!Applies(ColumnPrivilege(list, column), RowGrantType(list, node)))
        return;
    const QVariant value = node->Values(column);
    // An empty cell counts as not granted, so the first press grants.
    const int current = value.isValid() ? value.toInt() : ImageNotGranted;
    const bool grantOption =
        Query(RowObjectName(list, node), gqGrantOption, RowObjectKind(list, node));
    auto next = [grantOption](int image) {
        if (image == ImageNotGranted)
            return ImageGranted;
        if (image == ImageGranted)
            return grantOption ? ImageGrantOption : ImageNotGranted;
        return ImageNotGranted;
    };
    const int target = next(current);
    if (target == current)
        return;
    // Both flags are up just around SetCell. FApplyChanges lets the change reach the owner, and
    // FSingleChange sends this privilege alone.
    FApplyChanges = true;
    FSingleChange = true;
    SetCell(list, node, column, target);
    FApplyChanges = false;
    FSingleChange = false;
    list->viewport()->update();
    RestartActionTimer();
}

void TGrantsFrame::tlGrantsDblClick(TcxTreeList* list, TcxTreeListNode* node, int column)
{
    if (!node || column < 0)
        return;
    // The clicked cell is made current and its list active first, since tlGrantsKeyPress works on
    // the current cell and ignores a list that is not the active one.
    list->setCurrentItem(node, column);
    FActiveList = list;
    tlGrantsKeyPress(list, Qt::Key_Space);
}

// ---------------------------------------------------------------- actions

void TGrantsFrame::aGrantExecute(TAction* action)
{
    // Serves Grant, Revoke and Grant with Grant Option on the focused cell of the active list; the
    // sender decides the target image. A cell already there is left alone, so the owner gets no
    // empty change.
    if (FUpdating)
        return;
    const int target = action == aRevoke ? ImageNotGranted : action == aGrantWithGO ? ImageGrantOption : ImageGranted;
    TcxTreeList* list = FActiveList;
    TcxTreeListNode* node = list->FocusedNode();
    const int column = list->currentColumn();
    if (!node || !IsPrivilegeColumn(list, column))
        return;
    if (node->Values(column).toInt() == target)
        return;
    // The grant option is offered on only if the owner says the object's privileges may be passed
    // on.
    if (target == ImageGrantOption &&
        !Query(RowObjectName(list, node), gqGrantOption, RowObjectKind(list, node)))
        return;
    WaitCursor wait;
    {
        GridUpdate update(list);
        FApplyChanges = true;
        FSingleChange = true;
        SetCell(list, node, column, target);
        FApplyChanges = false;
        FSingleChange = false;
    }
    RestartActionTimer();
}

void TGrantsFrame::aGrantAllExecute(TAction* action)
{
    if (FUpdating)
        return;
    // Serves the three actions that change the whole focused row.
    const int target = action == aRevokeAll ? ImageNotGranted : action == aGrantAllWGO ? ImageGrantOption : ImageGranted;
    TcxTreeList* list = FActiveList;
    TcxTreeListNode* node = list->FocusedNode();
    if (!node)
        return;
    const bool grantOption =
        Query(RowObjectName(list, node), gqGrantOption, RowObjectKind(list, node));
    if (target == ImageGrantOption && !grantOption)
        return;
    std::vector<int> columns;
    // Columns already at the target are left out, so the last entry of the vector is a cell that
    // really changes and can trigger the hand-over.
    for (int c = 0; c < list->ColumnCount(); ++c)
        if (IsPrivilegeColumn(list, c) && Applies(ColumnPrivilege(list, c), FCurrentType) &&
            node->Values(c).toInt() != target)
            columns.push_back(c);
    if (columns.empty())
        return;
    WaitCursor wait;
    {
        GridUpdate update(list);
        // Starts from the states shown, so that privileges not changed here go back to the owner
        // as they were.
        FPrivileges = RowRecord(list, node);
        FSingleChange = false;
        // The owner gets the completed row once, with the last changed cell.
        for (size_t i = 0; i < columns.size(); ++i) {
            // With three columns to change, the first two update FPrivileges only and the third
            // sends the completed record.
            FApplyChanges = i + 1 == columns.size();
            SetCell(list, node, columns[i], target);
        }
        FApplyChanges = false;
    }
    RestartActionTimer();
}

void TGrantsFrame::aGrantOnAllExecute(TAction* action)
{
    if (FUpdating)
        return;
    const int target = action == aRevokeOnAll ? ImageNotGranted : action == aGrantOnAllWGO ? ImageGrantOption : ImageGranted;
    TcxTreeList* list = FActiveList;
    const int column = list->currentColumn();
    if (!IsPrivilegeColumn(list, column))
        return;
    // Changes one privilege for all rows of the active list. Each changed row is handed over
    // separately, as the rows are different objects or columns.
    const int privilege = ColumnPrivilege(list, column);
    WaitCursor wait;
    {
        GridUpdate update(list);
        FApplyChanges = true;
        FSingleChange = true;
        for (int i = 0; i < list->Count(); ++i) {
            TcxTreeListNode* node = list->Items(i);
            if (!Applies(privilege, RowGrantType(list, node)) || node->Values(column).toInt() == target)
                continue;
            // A row without the right to pass on grants is skipped, and the others are still
            // changed.
            if (target == ImageGrantOption &&
                !Query(RowObjectName(list, node), gqGrantOption, RowObjectKind(list, node)))
                continue;
            SetCell(list, node, column, target);
        }
        FApplyChanges = false;
        FSingleChange = false;
    }
    RestartActionTimer();
}

void TGrantsFrame::aGrantAllOnAllExecute(TAction* action)
{
    if (FUpdating)
        return;
    // Has two targets, granted and not granted; no action applies the grant option to the whole
    // grid.
    const int target = action == aRevokeAllOnAll ? ImageNotGranted : ImageGranted;
    TcxTreeList* list = FActiveList;
    WaitCursor wait;
    {
        GridUpdate update(list);
        FSingleChange = false;
        for (int i = 0; i < list->Count(); ++i) {
            TcxTreeListNode* node = list->Items(i);
            const int type = RowGrantType(list, node);
            std::vector<int> columns;
            for (int c = 0; c < list->ColumnCount(); ++c)
                if (IsPrivilegeColumn(list, c) && Applies(ColumnPrivilege(list, c), type) &&
                    node->Values(c).toInt() != target)
                    columns.push_back(c);
            // Loaded anew for each row, or the states of the previous object would be sent with
            // this one.
            FPrivileges = RowRecord(list, node);
            for (size_t k = 0; k < columns.size(); ++k) {
                // The record is sent with the last changed cell of the row; for a procedure it is
                // sent with each changed cell. A row with nothing to change sends nothing.
                FApplyChanges = k + 1 == columns.size() || type == gokProcedure;
                SetCell(list, node, columns[k], target);
            }
        }
        FApplyChanges = false;
    }
    RestartActionTimer();
}

void TGrantsFrame::ActionTimerTimer()
{
    // The context menu calls this method directly, so a pending run is stopped to avoid doing the
    // work twice.
    ActionTimer->stop();
    if (FUpdating)
        return;
    // All actions go off first, and the block below switches on what applies. Without a database,
    // rows or the right to edit they simply stay off.
    for (TAction* action : GrantActions())
        action->setEnabled(false);
    TcxTreeList* list = FActiveList;
    if (Database() && list->Count() > 0 && Editable()) {
        // row gathers what is possible in the focused row, col what is possible in the focused
        // column. One cell that would change is enough to enable the matching bulk action.
        struct Flags {
            bool grant = false, grantOption = false, revoke = false;
        } row, col;
        TcxTreeListNode* focused = list->FocusedNode();
        const int focusedColumn = list->currentColumn();
        const bool focusedIsPrivilege = IsPrivilegeColumn(list, focusedColumn);
        for (int i = 0; i < list->Count(); ++i) {
            TcxTreeListNode* node = list->Items(i);
            const int type = RowGrantType(list, node);
            const QString name = RowObjectName(list, node);
            const int kind = RowObjectKind(list, node);
            const bool grantOption = Query(name, gqGrantOption, kind);
            const bool owned = Query(name, gqOwner, kind);
            auto cell = [&](int c) {
                const QVariant value = node->Values(c);
                // An empty cell of an owned object counts as held with the grant option.
                const TPrivilegeState state = value.isValid() ? ImageToPrivilege(value.toInt())
                                              : owned         ? pstWithGrantOption
                                                              : pstNotGranted;
                // An action is possible if it would change the state. A cell with the grant option
                // gives grant yes, grant option no, revoke yes: it can be reduced to a plain
                // grant.
                return Flags{state != pstGranted, state != pstWithGrantOption && grantOption,
                             state != pstNotGranted};
            };
            if (node == focused) {
                for (int c = 0; c < list->ColumnCount(); ++c) {
                    if (!IsPrivilegeColumn(list, c) || !Applies(ColumnPrivilege(list, c), type))
                        continue;
                    const Flags f = cell(c);
                    row.grant |= f.grant;
                    row.grantOption |= f.grantOption;
                    row.revoke |= f.revoke;
                    // The single-cell actions follow the focused cell alone, not the sums over the
                    // row.
                    if (c == focusedColumn) {
                        aGrant->setEnabled(f.grant);
                        aGrantWithGO->setEnabled(f.grantOption);
                        aRevoke->setEnabled(f.revoke);
                    }
                }
            }
            if (focusedIsPrivilege && Applies(ColumnPrivilege(list, focusedColumn), type)) {
                const Flags f = cell(focusedColumn);
                col.grant |= f.grant;
                col.grantOption |= f.grantOption;
                col.revoke |= f.revoke;
            }
        }
        aGrantAllOnAll->setEnabled(true);
        aRevokeAllOnAll->setEnabled(true);
        aGrantAll->setEnabled(row.grant);
        aGrantAllWGO->setEnabled(row.grantOption);
        aRevokeAll->setEnabled(row.revoke);
        aGrantOnAll->setEnabled(col.grant);
        aGrantOnAllWGO->setEnabled(col.grantOption);
        aRevokeOnAll->setEnabled(col.revoke);
    }
    // Also called when everything was disabled, so the owner can bring its own buttons in line.
    if (OnActionsUpdated)
        OnActionsUpdated(this);
}

// ---------------------------------------------------------------- focus and column grid

void TGrantsFrame::tlGrantsFocusedNodeChanged(TcxTreeListNode* focused)
{
    // Name and type change at once, because the edit and action code reads them; the slower column
    // grid follows when ColTimer fires.
    if (FUpdating || FFocusDetached)
        return;
    ColTimer->stop();
    FCurrentName = focused ? focused->Texts(0) : QString();
    FCurrentType = focused ? GetGrantObjectType(RowKind(focused)) : gokNone;
    ColTimer->start();
    RestartActionTimer();
}

void TGrantsFrame::tlGrantsFocusedColumnChanged(TcxTreeList*)
{
    if (!FUpdating)
        RestartActionTimer();
}

void TGrantsFrame::tlGrantsEnter(TcxTreeList* list)
{
    // The grant actions work on the list that was entered last, so it stays the target when the
    // focus moves on to a toolbar or menu.
    FActiveList = list;
    RestartActionTimer();
}

void TGrantsFrame::ColTimerTimer()
{
    ColTimer->stop();
    // A change is still being handed over, and its node may sit in the grid that would be cleared
    // below. The timer tries again until the hand-over is done.
    if (FHandingOver > 0) {
        ColTimer->start();
        return;
    }
    TcxTreeListNode* focused = tlGrants->FocusedNode();
    const int kind = RowKind(focused);
    QString caption;
    bool show = false;
    // The handler decides alone and supplies the caption as well. Without one, the columns are
    // shown for an editable relation and the caption stays empty.
    if (OnCanShowColumns)
        show = OnCanShowColumns(this, kind, caption);
    else
        show = FCurrentType == gokRelation && Editable() && focused;
    Splitter->setVisible(show);
    // The pane shows only if the user has not closed it with the splitter, while its rows are
    // loaded either way and are there when it is opened.
    paColPrivs->setVisible(show && Splitter->IsOpened());
    if (!show)
        return;
    paCapt->setText(caption);
    GridUpdate update(tlColGrants);
    tlColGrants->Clear();
    QStringList columns;
    if (OnGetColumns)
        OnGetColumns(this, FCurrentName, columns, kind);
    for (const QString& column : columns)
        AddObject(column, column, nkField);
}

void TGrantsFrame::SplitterBeforeClose()
{
    // Remembers the height when the pane is closed, so that SaveLayout can store it.
    FColPaneHeight = Splitter->OpenSize();
}

void TGrantsFrame::tlGrantsContextPopup(TcxTreeList* list, const QPoint& globalPos)
{
    // A right click makes the list active, and the states are worked out at once: waiting for the
    // timer would open the menu with those of another cell.
    FActiveList = list;
    ActionTimerTimer();
    // The owner hears of the popup before the menu opens and can still adapt it.
    if (OnContextPopup)
        OnContextPopup(this, list == tlColGrants);
    if (FPopupMenu)
        FPopupMenu->popup(globalPos);
}

// ---------------------------------------------------------------- drawing

void TGrantsFrame::tlGrantsCustomDrawCell(TcxTreeList* list, QPainter* painter, TcxTreeListCustomDrawInfo& info)
{
    // Leaving Done unset hands the cell to the default drawing; that covers the name and type
    // columns and, below, empty cells.
    if (!info.Node || !info.Column || info.Column->FTag <= 0)
        return;
    const QVariant value = info.Node->Values(info.Column->ItemIndex());
    if (!value.isValid())
        return;
    const QRect r = info.Bounds;
    // A privilege that has no meaning for the object, or a frame that cannot be edited, gives a
    // filled cell without an image.
    const bool greyed = !Editable() || (list == tlGrants && !Applies(info.Column->FTag, RowGrantType(list, info.Node)));
    if (greyed) {
        painter->fillRect(r, ColorToQColor(clInactiveCaption));
        info.Done = true;
        return;
    }
    const bool focusedCell = info.Selected && list->currentColumn() == info.Column->ItemIndex();
    painter->fillRect(r, focusedCell ? list->palette().color(QPalette::Highlight) : list->palette().color(QPalette::Base));
    TImageList* images = MenuImages();
    // Centres the image: with a cell width of 65 and 16-pixel images it starts 24 pixels from the
    // left edge.
    const int x = r.left() + (r.width() - images->Width()) / 2;
    const int y = r.top() + (r.height() - images->Height()) / 2;
    // The cell value is itself the index into the image list.
    images->Draw(*painter, x, y, value.toInt());
    // The extra mark, two pixels right of the main image, shows that some columns of the object
    // carry this privilege of their own.
    if (list == tlGrants) {
        const int marker = RowMarker(info.Node);
        if ((info.Column->FTag == prvUpdate && (marker & MarkColumnUpdate)) ||
            (info.Column->FTag == prvReferences && (marker & MarkColumnReferences)))
            images->Draw(*painter, x + images->Width() + 2, y, ImageColumnMark);
    }
    info.Done = true;
}

// ---------------------------------------------------------------- layout

namespace {

// A column whose width the layout keeps, by its stored name.
struct TStoredWidth {
    const char* Name;
    TcxTreeListColumn* Column;
};

// One table for loading and saving, so both use the same names. The names are keys of stored
// layouts and must stay as they are, even where they differ from the column, as ColSelectW does
// for References; changing one would lose the saved width.
std::vector<TStoredWidth> StoredWidths(const TGrantsFrame& frame)
{
    return {
        {"ColNameW", frame.tlcColGrantsObjectName},   {"ColUpdateW", frame.tlcColGrantsUpdate},
        {"ColSelectW", frame.tlcColGrantsReferences}, {"ObjNameW", frame.tlcGrantsObjectName},
        {"ObjSelectW", frame.tlcGrantsSelect},        {"ObjInsertW", frame.tlcGrantsInsert},
        {"ObjUpdateW", frame.tlcGrantsUpdate},        {"ObjDeleteW", frame.tlcGrantsDelete},
        {"ObjExecuteW", frame.tlcGrantsExecute},      {"ObjReferenceW", frame.tlcGrantsReferences},
        {"ObjUsageW", frame.tlcGrantsUsage}};
}

} // namespace

void TGrantsFrame::LoadLayout(TFormStorage* storage)
{
    if (!storage)
        return;
    // A width that was not stored defaults to the present one.
    for (const TStoredWidth& stored : StoredWidths(*this))
        stored.Column->SetWidth(
            storage->ReadInteger(QString::fromLatin1(stored.Name), stored.Column->Width()));
    const bool open = storage->ReadInteger(QStringLiteral("ColV"), 1) != 0;
    const int height = storage->ReadInteger(QStringLiteral("ColH"), Splitter->OpenSize());
    if (height > 0)
        Splitter->SetOpenSize(height);
    if (open) {
        if (!Splitter->IsOpened()) {
            // Opening the splitter may show the pane although the current object has no columns to
            // show, so its visibility is put back to follow the splitter's.
            const bool shown = Splitter->isVisible();
            Splitter->OpenSplitter();
            paColPrivs->setVisible(shown);
        }
    } else {
        FColPaneHeight = height;
        if (Splitter->IsOpened())
            Splitter->CloseSplitter();
        // Assigned again because closing can run SplitterBeforeClose, which overwrites the loaded
        // height with the splitter's own size.
        FColPaneHeight = height;
    }
}

void TGrantsFrame::SaveLayout(TFormStorage* storage)
{
    if (!storage)
        return;
    for (const TStoredWidth& stored : StoredWidths(*this))
        storage->WriteInteger(QString::fromLatin1(stored.Name), stored.Column->Width());
    const bool open = Splitter->IsOpened();
    storage->WriteInteger(QStringLiteral("ColV"), open ? 1 : 0);
    // While the pane is closed the remembered height is stored, so the next session can open it at
    // its former size.
    storage->WriteInteger(QStringLiteral("ColH"), open ? Splitter->OpenSize() : FColPaneHeight);
}

// ---------------------------------------------------------------- events

bool TGrantsFrame::eventFilter(QObject* watched, QEvent* event)
{
    auto* list = qobject_cast<TcxTreeList*>(watched);
    if (list && (list == tlGrants || list == tlColGrants)) {
        if (event->type() == QEvent::FocusIn) {
            tlGrantsEnter(list);
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Space with a modifier is left to the tree. A plain space is consumed, or the tree
            // would also handle it as its own selection key.
            if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
                FActiveList = list;
                tlGrantsKeyPress(list, Qt::Key_Space);
                return true;
            }
        }
    }
    return TLocalizedFrame::eventFilter(watched, event);
}

} // namespace harlock
