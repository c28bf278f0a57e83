/*
 * Shows the input parameters, output parameters, variables or cursors, and fields of a host's
 * object as four grids on tabs with one shared description pane. The host supplies the
 * collections, and row N of a grid stands for item N of its collection, so edits change both sides
 * at the same index. A focus or page change first stores the pending description into the old row
 * and then loads the new one. Types and cursor queries are edited in a popup built on first use,
 * and OnParamsChanged tells the host of changes. ShowParameterFrame creates or rebinds the frame
 * and fills it.
 */
#include "subeditors/ParametersFm.h"

#include "dataview/editors/MemoEditFm.h"
#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBCaptions.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBPsqlObjects.h"
#include "metamodel/project/MetaProject.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/BaseServer.h"
#include "settings/IBOptions.h"
#include "settings/Templates.h"
#include "shell/BaseChildF.h"
#include "shell/BaseF.h"
#include "shell/CommonFunx.h"
#include "shell/ImagesDm.h"
#include "shell/dialogs/OkCancelFr.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "sqlparse/grammar/SqlGrammar.h"
#include "subeditors/DatatypeEditFm.h"
#include "subeditors/SubEditorDialogs.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/core/FormStorage.h"
#include "widgets/core/ImageLists.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Image indexes of the shared image list.
constexpr int ImgInput = nkInputParameter;   // 123
// The node kind numbers double as picture indexes, so renumbering a kind also changes the picture
// shown for it.
constexpr int ImgOutput = nkOutputParameter; // 124
constexpr int ImgVariable = nkVariable;      // 128
constexpr int ImgCursor = nkCursor;          // 235
constexpr int ImgField = nkField;            // 4
constexpr int ImgDomain = nkDomain;          // 64

// Model names are UTF-8 bytes while the grid works with QString; a null item gives an empty name.
QString ItemName(const TMetaObject* item)
{
    return item ? QString::fromUtf8(item->GetName()) : QString();
}

// An item based on a system domain is shown with its plain type, so such names and the empty name
// count as no domain here.
bool IsUserDomain(const QString& name)
{
    return !name.isEmpty() && !IsSystemObjectName(name);
}

// Whether the item's type cell shows an inherited type with the domain's or column's
// picture; the picture index, else -1.
int InheritedTypeImage(TIFDataContainer* item)
{
    switch (item->GetInheritanceMode()) {
    case ifimDirectDomain:
        return ImgDomain;
    case ifimColumnImitation:
        return ImgField;
    case ifimDomainImitation:
        // An imitated domain gets the picture only if it is a user's own; GetTypeText makes the
        // same distinction for the text, and the two must agree.
        return IsUserDomain(item->GetAncestor()) ? ImgDomain : -1;
    default:
        return -1;
    }
}

// Points into the application's templates, so the caller doesn't own the result; null when there
// are no templates.
TStoredProcSubItemTemplates* ProcedureSubItemTemplates()
{
    TTemplates* templates = AppObjectTemplates();
    return templates ? &templates->Procedures.SubItems : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Creation

TParameterFrame::TParameterFrame(QWidget* parent) : TSubObjFrame(parent)
{
    setObjectName(QStringLiteral("ParameterFrame"));
    BuildPages();

    TActionList* actions = FrameActions();
    aAppend = actions->Add(QStringLiteral("aAppend"), Loc("sAppend", "Append"), scNone, 192);
    aAppend->SetTag(2);
    aInsert = actions->Add(QStringLiteral("aInsert"), Loc("sInsert", "Insert"), scNone, 133);
    aInsert->SetTag(3);
    aDelete = actions->Add(QStringLiteral("aDelete"), Loc("sDelete", "Delete"), scNone, 193);
    aDelete->SetTag(4);
    aUp = actions->Add(QStringLiteral("aUp"), Loc("sMoveUp", "Move Up"), scNone, 226);
    aUp->SetTag(0);
    aDown = actions->Add(QStringLiteral("aDown"), Loc("sMoveDown", "Move Down"), scNone, 225);
    aDown->SetTag(1);
    for (TAction* action : {aAppend, aInsert, aDelete, aUp, aDown}) {
        action->SetHint(action->Caption());
        addAction(action);
    }
    // Nothing is focused yet, so the actions that need a row start disabled; UpdateActions turns
    // them on once a row has focus.
    for (TAction* action : {aInsert, aDelete, aUp, aDown})
        action->setEnabled(false);
    // The list is changed first and the action reported afterwards, so a listener of FireAction
    // already sees the new row.
    aAppend->OnExecute = [this](TAction*) {
        AddItem(true);
        FireAction(aAppend);
    };
    aInsert->OnExecute = [this](TAction*) {
        AddItem(false);
        FireAction(aInsert);
    };
    aDelete->OnExecute = [this](TAction*) { aDeleteExecute(); };
    aUp->OnExecute = [this](TAction*) { MoveFocused(-1); };
    aDown->OnExecute = [this](TAction*) { MoveFocused(1); };

    // The base's item actions do nothing here and take no keys: the grids' own key
    // handler does Insert, Delete and the moves, and Enter posts a cell edit.
    for (TAction* action : {aNew, aEdit, aRename, aDrop}) {
        action->setVisible(false);
        action->SetShortCut(scNone);
    }
    aEdit->setEnabled(false);

    // The veto flag is left alone: leaving a page saves its description but can't be refused from
    // here.
    pcObjects->OnPageChanging = [this](TPageControl*, TTabSheet*, bool&) {
        pcObjectsPageChanging();
    };
    // SetVisiblePages raises FSettingPages while it switches tabs itself; without this test each
    // of those switches could refill a grid.
    connect(pcObjects, &QTabWidget::currentChanged, this, [this] {
        if (FSettingPages == 0)
            pcObjectsChange();
    });
}

// The child widgets are destroyed after this body, when the frame's own members are already gone.
// Clearing the callbacks first keeps a late focus, resize or page signal from reaching the frame
// or its host.
TParameterFrame::~TParameterFrame()
{
    OnParamsChanged = nullptr;
    OnPageChanged = nullptr;
    OnActionsUpdated = nullptr;
    OnFocusedItemChanged = nullptr;
    pcObjects->OnPageChanging = nullptr;
    for (TcxTreeList* grid : FGrids) {
        grid->OnFocusedNodeChanged = nullptr;
        grid->OnColumnSizeChanged = nullptr;
    }
}

void TParameterFrame::AfterConstruction()
{
    // Makes a second call harmless: the base's set-up and the reorder default are applied once.
    if (IsConstructed())
        return;
    TSubObjFrame::AfterConstruction();
    EnableShortcuts(false);
    FReorderAllowed = true;
}

// The tag is the page index. A page that already has a layout keeps it, and that layout must be a
// vertical box because it is cast without a check.
TcxTreeList* TParameterFrame::MakeGrid(TTabSheet* page, const QString& name, int tag)
{
    auto* grid = new TcxTreeList(page, name);
    grid->setProperty("Tag", tag);
    auto* box = page->layout() ? static_cast<QVBoxLayout*>(page->layout()) : new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(grid);
    return grid;
}

void TParameterFrame::BuildPages()
{
    // One description pane under the page control: the base's splitter moves up to hold
    // the pages above the pane, and the first grid takes the first page alone.
    auto* frameBox = static_cast<QVBoxLayout*>(layout());
    // The order matters. The splitter starts inside tsPrimary, which is itself a page of
    // pcObjects, so it has to leave that page before pcObjects can go into it; otherwise a widget
    // would become its own ancestor.
    frameBox->removeWidget(pcObjects);
    tsPrimary->layout()->removeWidget(spDesc);
    spDesc->setParent(this);
    tsPrimary->layout()->addWidget(tlObjects);
    spDesc->insertWidget(0, pcObjects);
    frameBox->addWidget(spDesc);
    // Extra height goes to the pages; the description pane keeps its size when the frame grows.
    spDesc->setStretchFactor(0, 1);
    spDesc->setStretchFactor(1, 0);

    pcObjects->SetHideTabs(false);
    tsPrimary->SetCaption(Loc("sInput", "Input"));
    tsOut = new TTabSheet(pcObjects, QStringLiteral("tsOut"), Loc("sOutput", "Output"));
    tsVars = new TTabSheet(pcObjects, QStringLiteral("tsVars"), Loc("sVariables", "Variables"));
    tsFields = new TTabSheet(pcObjects, QStringLiteral("tsFields"), Loc("sFields", "Fields"));
    tlOut = MakeGrid(tsOut, QStringLiteral("tlOut"), ppOutput);
    tlVars = MakeGrid(tsVars, QStringLiteral("tlVars"), ppVariables);
    tlFields = MakeGrid(tsFields, QStringLiteral("tlFields"), ppFields);
    tlObjects->setProperty("Tag", int(ppInput));
    // FGrids, FPages and FColumns share the pp indexes. A new page needs an entry in each of the
    // three, or grid, tab and columns no longer match.
    FGrids[ppInput] = tlObjects;
    FGrids[ppOutput] = tlOut;
    FGrids[ppVariables] = tlVars;
    FGrids[ppFields] = tlFields;
    FPages[ppInput] = tsPrimary;
    FPages[ppOutput] = tsOut;
    FPages[ppVariables] = tsVars;
    FPages[ppFields] = tsFields;

    const QString typeCaption = Loc("sParameterType", "Parameter Type");
    const QString notNull = Loc("sNotNull", "Not Null");
    const QString description = Loc("sDescription", "Description");
    // Not Null boxes are display only; the value is changed through the type popup and written
    // back from the item.
    auto check = [](TcxTreeListColumn* column, int width) {
        column->Properties.Kind = ekCheckBox;
        column->Properties.ReadOnly = true;
        column->SetWidth(width);
    };
    auto readOnly = [](TcxTreeListColumn* column) { column->Properties.ReadOnly = true; };

    // Input: Name, Default Value, Parameter Type, Not Null, Description.
    tlObjectsComment->SetCaption(description);
    tlDefaultValue = tlObjects->CreateColumn(Loc("sDefValue", "Default Value"),
                                             QStringLiteral("tlDefaultValue"));
    readOnly(tlDefaultValue);
    tlDefaultValue->SetWidth(110);
    tlInType = tlObjects->CreateColumn(typeCaption, QStringLiteral("tlInType"));
    tlInType->SetWidth(186);
    tlcNotNull = tlObjects->CreateColumn(notNull, QStringLiteral("tlcNotNull"));
    check(tlcNotNull, 50);
    readOnly(tlObjectsComment);
    // The order is name, description, type, default, not null. Shared code reaches columns through
    // these slots, so a missing column must be a null pointer and not be left out.
    FColumns[ppInput] = {tlObjectsName, tlObjectsComment, tlInType, tlDefaultValue, tlcNotNull};

    tlOutName = tlOut->CreateColumn(Loc("sName", "Name"), QStringLiteral("tlOutName"));
    tlOutComment = tlOut->CreateColumn(description, QStringLiteral("tlOutComment"));
    readOnly(tlOutComment);
    tlOutType = tlOut->CreateColumn(typeCaption, QStringLiteral("tlOutType"));
    tlOutType->SetWidth(186);
    tlcOutNotNull = tlOut->CreateColumn(notNull, QStringLiteral("tlcOutNotNull"));
    check(tlcOutNotNull, 50);
    // Output parameters have no default column, so the slot is null and
    // tlInTypePropertiesCloseQuery skips writing it.
    FColumns[ppOutput] = {tlOutName, tlOutComment, tlOutType, nullptr, tlcOutNotNull};

    tlVarsName = tlVars->CreateColumn(Loc("sName", "Name"), QStringLiteral("tlVarsName"));
    tlVarsComment = tlVars->CreateColumn(description, QStringLiteral("tlVarsComment"));
    readOnly(tlVarsComment);
    tlVarsDefaultValue = tlVars->CreateColumn(Loc("sDefValue", "Default Value"),
                                              QStringLiteral("tlVarsDefaultValue"));
    readOnly(tlVarsDefaultValue);
    tlVarsDefaultValue->SetWidth(130);
    tlVarsType = tlVars->CreateColumn(Loc("sVariableType", "Variable Type"),
                                      QStringLiteral("tlVarsType"));
    tlVarsType->SetWidth(186);
    tlcVarNotNull = tlVars->CreateColumn(notNull, QStringLiteral("tlcVarNotNull"));
    check(tlcVarNotNull, 50);
    FColumns[ppVariables] = {tlVarsName, tlVarsComment, tlVarsType, tlVarsDefaultValue,
                             tlcVarNotNull};

    tlFieldsName = tlFields->CreateColumn(Loc("sName", "Name"), QStringLiteral("tlFieldsName"));
    tlFieldsComment = tlFields->CreateColumn(description, QStringLiteral("tlFieldsComment"));
    readOnly(tlFieldsComment);
    tlFieldsType = tlFields->CreateColumn(Loc("sFieldType", "Field Type"),
                                          QStringLiteral("tlFieldsType"));
    tlFieldsType->SetWidth(90);
    tlFieldsDomain = tlFields->CreateColumn(Loc("sDomain", "Domain"), QStringLiteral("tlFieldsDomain"));
    tlFieldsDomain->SetWidth(80);
    tlFieldsNotNull = tlFields->CreateColumn(notNull, QStringLiteral("tlFieldsNotNull"));
    check(tlFieldsNotNull, 60);
    tlFieldsDefault = tlFields->CreateColumn(Loc("sDefaultSource", "Default Source"),
                                             QStringLiteral("tlFieldsDefault"));
    tlFieldsDefault->SetWidth(140);
    tlFieldsComputed = tlFields->CreateColumn(Loc("sComputedSource", "Computed Source"),
                                              QStringLiteral("tlFieldsComputed"));
    tlFieldsComputed->SetWidth(140);
    for (TcxTreeListColumn* column : {tlFieldsType, tlFieldsDomain, tlFieldsDefault, tlFieldsComputed})
        readOnly(column);
    // The default slot stays null although the page has a default source column: that one is
    // filled directly by FillRow and not by the shared code.
    FColumns[ppFields] = {tlFieldsName, tlFieldsComment, tlFieldsType, nullptr, tlFieldsNotNull};

    TdmImages* images = dmImages();
    for (TcxTreeList* grid : FGrids) {
        // The description column is shown last.
        QHeaderView* header = grid->header();
        // Moves the section on screen while its logical index stays the same, so ItemIndex still
        // addresses the right cells. In the output grid the description is created second of four
        // and goes from visual position 1 to 3.
        header->moveSection(header->visualIndex(Columns(grid).Comment->ItemIndex()),
                            grid->ColumnCount() - 1);
        header->setStretchLastSection(true);
        header->setSectionsMovable(false);
        grid->setRootIsDecorated(false);
        // Sorting has to stay off: a sorted grid would break the match between row index and
        // collection index on which ItemOfNode relies.
        grid->setSortingEnabled(false);
        grid->setWordWrap(true);
        grid->setProperty("CellHints", true);
        grid->SetIncSearch(false);
        grid->setDragEnabled(true);
        grid->setAcceptDrops(true);
        // Qt's internal move supplies the drag itself; the drop arrives in OnMoveTo, which goes
        // through MoveItem so that the collection moves along with the row.
        grid->setDragDropMode(QAbstractItemView::InternalMove);
        grid->SetEditing(true);
        // A double click moves to the type cell instead of editing the name.
        grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        if (images && images->ImageList)
            grid->SetImages(images->ImageList);
        BindGrid(grid);
    }
}

// Connects one grid to the frame. The handlers receive the grid as an argument and look its
// columns up through Columns, so the same code serves the four pages.
void TParameterFrame::BindGrid(TcxTreeList* grid)
{
    grid->installEventFilter(this);
    grid->OnFocusedNodeChanged = [this](TcxTreeList* tree, TcxTreeListNode* previous,
                                        TcxTreeListNode* focused) {
        // Suppressed while rows are rebuilt, deleted or moved, when a node's index may for a
        // moment not match its item.
        if (!FFocusEventSuppressed)
            GridFocusChanged(tree, previous, focused);
    };
    grid->OnEditing = [this](TcxTreeList* tree, TcxTreeListNode* node, TcxTreeListColumn* column,
                             bool& allow) {
        if (!node) {
            allow = false;
            return;
        }
        // Type cells of parameters and variables have no editor in place; those of the fields page
        // aren't diverted and are read-only columns.
        if (column == Columns(tree).Type && tree != tlFields) {
            // The type cell edits through the popup.
            allow = false;
            // ShowTypePopup takes its row from the focused node, so the clicked row must be made
            // current before the call.
            tree->setCurrentItem(node, column->ItemIndex());
            ShowTypePopup();
            return;
        }
        FEditOldName = node->Texts(Columns(tree).Name->ItemIndex());
    };
    grid->OnEdited = [this](TcxTreeList* tree, TcxTreeListNode* node, TcxTreeListColumn* column,
                            const QString&, const QString&) {
        // The name is checked just for the row that still has focus; the text is already in the
        // cell at this point and RenameNode puts the old one back if it is refused.
        if (column == Columns(tree).Name && node == tree->FocusedNode())
            RenameNode(tree, node, false);
    };
    grid->OnDblClick = [this](TcxTreeList* tree, const TcxTreeListHitTest& hit) {
        GridDoubleClick(tree, hit);
    };
    // A drop is accepted for one row over a different row; dropping on empty space or on the row
    // itself is refused.
    grid->OnDragOverNodes = [](TcxTreeList*, const QList<TcxTreeListNode*>& nodes,
                               TcxTreeListNode* target, bool& accept) {
        accept = nodes.size() == 1 && target && target != nodes.first();
    };
    grid->OnMoveTo = [this](TcxTreeList* tree, const QList<TcxTreeListNode*>& nodes,
                            TcxTreeListNode* target) {
        // MoveItem works on the active grid, so a move reported by another grid must not get
        // through with that grid's indexes.
        if (nodes.size() == 1 && target && target != nodes.first() && tree == ActiveGrid())
            MoveItem(nodes.first()->Index(), target->Index());
    };
    grid->OnCustomDrawCell = [this](TcxTreeList* tree, QPainter* painter,
                                    TcxTreeListCustomDrawInfo& info) {
        GridCustomDraw(tree, painter, info);
    };
    grid->OnColumnSizeChanged = [this](TcxTreeList*, int) { SaveColumnWidths(); };
}

// Built on first need, since many uses of the frame don't open it; later calls return at once,
// which lets both the show and the init step ask for it.
void TParameterFrame::BuildTypePopup()
{
    if (paVars)
        return;
    // As a Qt popup window it closes itself on a click outside, and that path is noticed by
    // eventFilter and not by the buttons.
    paVars = Named("paVars", new QFrame(this, Qt::Popup));
    paVars->setFrameShape(QFrame::Box);
    paVars->setMinimumSize(PopupSize, PopupSize);
    paVars->resize(PopupSize, PopupSize);
    auto* box = new QVBoxLayout(paVars);
    box->setContentsMargins(2, 2, 2, 2);
    pcVars = new TPageControl(paVars, QStringLiteral("pcVars"));
    tsVariable = new TTabSheet(pcVars, QStringLiteral("tsVariable"), Loc("sVariable", "Variable"));
    tsCursor = new TTabSheet(pcVars, QStringLiteral("tsCursor"), Loc("sCursor", "Cursor"));
    frmDataType = Named("frmDataType", CreateForm<TDatatypeEditFrame>(tsVariable));
    (new QVBoxLayout(tsVariable))->addWidget(frmDataType);
    tsVariable->layout()->setContentsMargins(0, 0, 0, 0);
    frmCursorQuery = Named("frmCursorQuery", CreateForm<TEditFrame>(tsCursor));
    (new QVBoxLayout(tsCursor))->addWidget(frmCursorQuery);
    tsCursor->layout()->setContentsMargins(0, 0, 0, 0);
    box->addWidget(pcVars, 1);

    auto* buttons = new QWidget(paVars);
    auto* row = Unpadded(new QHBoxLayout(buttons));
    bnEditInQB = Named("bnEditInQB", new QToolButton(buttons));
    bnEditInQB->setToolTip(Loc("sEditInQB", "Edit in Query Builder"));
    if (TdmImages* images = dmImages(); images && images->ImageList)
        bnEditInQB->setIcon(images->ImageList->Icon(13));
    else
        bnEditInQB->setIcon(QIcon::fromTheme(QStringLiteral("document-edit")));
    frmCursorQueryButtons = Named("frmCursorQueryButtons", CreateForm<TOkCancelFrame>(buttons));
    row->addWidget(bnEditInQB);
    row->addWidget(frmCursorQueryButtons, 1);
    box->addWidget(buttons);
    connect(frmCursorQueryButtons->buOK, &QPushButton::clicked, this,
            [this] { tlInTypePropertiesCloseQuery(true); });
    connect(frmCursorQueryButtons->buCancel, &QPushButton::clicked, this,
            [this] { tlInTypePropertiesCloseQuery(false); });
    connect(bnEditInQB, &QToolButton::clicked, this, [this] { bnEditInQBClick(); });
    // Both notifications lead to the same method, which just recomputes the button state, so being
    // called twice for one switch does no harm.
    pcVars->OnChange = [this](TPageControl*) { pcVarsChange(); };
    connect(pcVars, &QTabWidget::currentChanged, this, [this] { pcVarsChange(); });
    paVars->installEventFilter(this);
    paVars->hide();
    // SetDatabase skips the popup while it doesn't exist, so the current database is handed over
    // here.
    if (TIFDatabase* db = IFDatabase()) {
        frmDataType->SetDatabase(db);
        frmCursorQuery->SetDatabase(db);
    }
}

// ---------------------------------------------------------------------------------------
// Host, pages and collections

void TParameterFrame::SetHost(QWidget* host)
{
    FHost = host;
}

// The host is a widget that may also implement the interface, hence the cross cast. A missing host
// or one without the interface gives null, and callers treat that as having no collections.
IParameterFrameHost* TParameterFrame::HostInterface() const
{
    return dynamic_cast<IParameterFrameHost*>(FHost.data());
}

// Gives -1 without a host, which matches none of the kinds tested in this class.
int TParameterFrame::HostKind() const
{
    IParameterFrameHost* host = HostInterface();
    return host ? host->GetParameterHostKind() : -1;
}

TIFDatabase* TParameterFrame::IFDatabase() const
{
    return qobject_cast<TIFDatabase*>(Database());
}

// Falls back to the input page when the active tab isn't one of the four, so the result can be
// used as an array index unchecked.
int TParameterFrame::ActivePageIndex() const
{
    TTabSheet* page = pcObjects->ActivePage();
    for (int i = 0; i < 4; ++i)
        if (FPages[i] == page)
            return i;
    return ppInput;
}

TcxTreeList* TParameterFrame::ActiveGrid() const
{
    return FGrids[ActivePageIndex()];
}

int TParameterFrame::PageOfGrid(const TcxTreeList* grid) const
{
    for (int i = 0; i < 4; ++i)
        if (FGrids[i] == grid)
            return i;
    return -1;
}

// A foreign grid is answered with the first page's columns and not with an error, so callers
// should pass one of the frame's own grids.
const TParameterFrame::TGridColumns& TParameterFrame::Columns(const TcxTreeList* grid) const
{
    const int page = PageOfGrid(grid);
    return FColumns[page < 0 ? 0 : page];
}

// The page index is passed on as the host's list index, so the order of the pp constants is part
// of the agreement with hosts. Fields come from a separate call.
TMetaItemsCollection* TParameterFrame::PageCollection(int page) const
{
    IParameterFrameHost* host = HostInterface();
    if (!host)
        return nullptr;
    if (page == ppFields)
        return host->GetViewFieldList();
    return host->GetParameterList(page);
}

// The link between grid and model: the row's index is the item's index. It holds as long as rows
// and items are added, removed and moved together. Child nodes, rows beyond the collection's end
// and a failing read give null, so callers must test the result.
TMetaObject* TParameterFrame::ItemOfNode(const TcxTreeList* grid, const TcxTreeListNode* node) const
{
    if (!node || node->Parent())
        return nullptr;
    TMetaItemsCollection* items = PageCollection(PageOfGrid(grid));
    const int index = node->Index();
    if (!items || index < 0 || index >= items->Count())
        return nullptr;
    try {
        return items->GetItem(index);
    } catch (const std::exception&) {
        return nullptr;
    }
}

TMetaObject* TParameterFrame::FocusedItem() const
{
    TcxTreeList* grid = ActiveGrid();
    return ItemOfNode(grid, grid->FocusedNode());
}

// The name is ignored on purpose of the signature's callers: the focused row decides, which also
// works while a row's name is being changed.
TMetaObject* TParameterFrame::FindItem(const QString&)
{
    return FocusedItem();
}

bool TParameterFrame::HasFocusedItem() const
{
    return ActiveGrid()->FocusedNode() != nullptr;
}

void TParameterFrame::SetVisiblePages(int flags)
{
    // Unchanged flags cost nothing, so the method can be called on each showing of the frame.
    if (flags == FPageFlags)
        return;
    FPageFlags = flags;
    const int active = ActivePageIndex();
    ++FSettingPages;
    // Hiding and activating tabs here is not the user leaving a page, so the handler that stores
    // the description is set aside. A moved-from std::function has an unspecified state, which is
    // why it is also set to null explicitly.
    auto changing = std::move(pcObjects->OnPageChanging);
    pcObjects->OnPageChanging = nullptr;
    auto restore = qScopeGuard([&] {
        pcObjects->OnPageChanging = std::move(changing);
        --FSettingPages;
    });
    const int bits[4] = {pfInput, pfOutput, pfVariables, pfFields};
    for (int i = 0; i < 4; ++i)
        FPages[i]->SetTabVisible((flags & bits[i]) != 0);
    // The active page is kept if it is still visible, else the first visible one is taken: with
    // Input active and just the variables flag set, Variables becomes active. With no visible page
    // the selection isn't touched.
    if (!FPages[active]->TabVisible()) {
        for (int i = 0; i < 4; ++i)
            if (FPages[i]->TabVisible()) {
                pcObjects->SetActivePage(FPages[i]);
                break;
            }
    } else {
        pcObjects->SetActivePage(FPages[active]);
    }
}

void TParameterFrame::SetReorderAllowed(bool value)
{
    FReorderAllowed = value;
    UpdateActions();
}

// Input and output parameters share one kind, which also selects the caption of the description
// pane.
int TParameterFrame::GetObjectKind() const
{
    switch (ActivePageIndex()) {
    case ppVariables:
        return ogSPVars;
    case ppFields:
        return ogFields;
    default:
        return ogSPParameters;
    }
}

// A negative answer from the host means it has no opinion, and the base's owner kind applies.
int TParameterFrame::GetOwnerKind() const
{
    if (IParameterFrameHost* host = HostInterface(); host && host->GetParameterOwnerKind() >= 0)
        return host->GetParameterOwnerKind();
    return TSubObjFrame::GetOwnerKind();
}

QString TParameterFrame::GetDescriptionCaption(const QString& name) const
{
    return GetObjectDescriptionCaption(GetObjectKind(), name);
}

// ---------------------------------------------------------------------------------------
// Database

void TParameterFrame::SetDatabase(TMetaDatabase* database)
{
    TSubObjFrame::SetDatabase(database);
    if (TIBAppSettings* settings = GetAppSettings())
        if (TIBToolOptions* tools = settings->GetToolOptions())
            frmDesc->SetWordWrap(tools->WordWrapDesc);
    TIFDatabase* db = IFDatabase();
    // For a database of another family the captions and the popup's editors stay as they were;
    // just the base part has been applied.
    if (!db)
        return;
    TBaseServer* server = GetBaseServer();
    QString caption = server ? server->GetKindPluralCaption(nkVariable) : Loc("sVariables", "Variables");
    // From Firebird 2 on the variables page also holds cursors, so the tab names both and the
    // default column also stands for the cursor's query.
    if (db->IsFirebird2OrLater()) {
        caption += QStringLiteral(" / ") +
                   (server ? server->GetKindPluralCaption(nkCursor) : Loc("sCursors", "Cursors"));
        tlVarsDefaultValue->SetCaption(Loc("sDefValueRequest", "Default Value / Request"));
    } else {
        tlVarsDefaultValue->SetCaption(Loc("sDefValue", "Default Value"));
    }
    tsVars->SetCaption(caption);
    if (paVars) {
        frmDataType->SetDatabase(db);
        frmCursorQuery->SetDatabase(db);
    }
}

// Depends on both the database and the host, so it has to run after either changes;
// ShowParameterFrame calls it on each showing.
void TParameterFrame::ApplyColumnVisibility()
{
    TIFDatabase* db = IFDatabase();
    const bool defaults = db && db->GetIsParamDefaultSupported();
    // The Not Null columns follow the server's support for parameter collations, and without a
    // database they are hidden together with the defaults.
    const bool notNull = db && db->GetIsParamCollationSupported();
    tlDefaultValue->SetVisible(defaults);
    tlVarsDefaultValue->SetVisible(defaults);
    for (TcxTreeListColumn* column : {tlcNotNull, tlcOutNotNull, tlcVarNotNull})
        column->SetVisible(notNull);
    // In a view's editor the fields page is reduced to name, type, domain and description.
    const bool viewEditor = HostKind() == ogViews;
    for (TcxTreeListColumn* column : {tlFieldsNotNull, tlFieldsDefault, tlFieldsComputed})
        column->SetVisible(!viewEditor);
}

// ---------------------------------------------------------------------------------------
// Filling

QString TParameterFrame::GetTypeText(TIFDataContainer* item) const
{
    if (!item)
        return {};
    QString text;
    TIFDatabase* db = IFDatabase();
    const QString ancestor = item->GetAncestor();
    // Picks the source of the text by how the type is inherited: a type of its own is spelled out,
    // while a domain or a column is shown as a path to the object it comes from.
    switch (item->GetInheritanceMode()) {
    case ifimNone:
        text = item->GetDataType()->GetTypeDefinition();
        break;
    case ifimDomainImitation:
        // Imitating a system or unnamed domain tells the user nothing, so the plain type
        // definition is shown instead.
        text = IsUserDomain(ancestor) ? BuildExplorerPath(db, ancestor, nkDomain)
                                      : item->GetDataType()->GetTypeDefinition();
        break;
    case ifimDirectDomain:
        text = BuildExplorerPath(db, ancestor, nkDomain);
        break;
    case ifimColumnImitation: {
        // A variable may carry its column reference in the source domain; if that is empty, or the
        // item isn't a variable, the ancestor is used.
        auto* variable = qobject_cast<TIFContextVariable*>(item);
        const QString column = variable && !variable->GetSourceDomain().isEmpty()
                                   ? variable->GetSourceDomain()
                                   : ancestor;
        text = BuildExplorerPath(db, column, nkField);
        break;
    }
    }
    // An id of 0 means no collation of its own. If the type text is VARCHAR(20) and the collation
    // UNICODE_CI, the cell reads VARCHAR(20) COLLATE UNICODE_CI.
    const QString collation = item->GetCollateID() > 0 ? item->GetCollationName() : QString();
    if (!collation.isEmpty())
        text += QStringLiteral(" COLLATE %1").arg(collation);
    return text;
}

// Writes one model item into one row. Name and description go through the shared column slots; the
// rest depends on the page, and an item of an unexpected class keeps just those two texts.
void TParameterFrame::FillRow(TcxTreeList* grid, TcxTreeListNode* node, TMetaObject* item)
{
    const TGridColumns& columns = Columns(grid);
    node->SetTexts(columns.Name->ItemIndex(), ItemName(item));
    // White space is trimmed for the cell alone; the description pane loads the item's own text.
    node->SetTexts(columns.Comment->ItemIndex(), TrimWhiteSpace(item->GetCommentText()));
    if (grid == tlFields) {
        auto* field = qobject_cast<TIFField*>(item);
        if (field) {
            node->SetTexts(tlFieldsType->ItemIndex(), field->FieldType()->GetTypeDefinition());
            node->SetValues(tlFieldsNotNull->ItemIndex(), field->NotNull());
            node->SetTexts(tlFieldsDomain->ItemIndex(), QString::fromUtf8(field->Domain()));
            node->SetTexts(tlFieldsDefault->ItemIndex(), field->GetDefaultValue());
            node->SetTexts(tlFieldsComputed->ItemIndex(), field->ComputedBy());
        }
        node->SetImageIndex(ImgField);
        node->SetSelectedIndex(ImgField);
        return;
    }
    auto* parameter = qobject_cast<TIFParameter*>(item);
    if (!parameter)
        return;
    node->SetTexts(columns.Type->ItemIndex(), GetTypeText(parameter));
    int image = ImgInput;
    if (grid == tlObjects) {
        node->SetTexts(tlDefaultValue->ItemIndex(), parameter->GetDefaultValue());
        node->SetValues(tlcNotNull->ItemIndex(), parameter->GetNotNull());
    } else if (grid == tlOut) {
        node->SetValues(tlcOutNotNull->ItemIndex(), parameter->GetNotNull());
        image = ImgOutput;
    } else if (parameter->IsCursor()) {
        node->SetTexts(tlVarsType->ItemIndex(), QStringLiteral("CURSOR"));
        node->SetTexts(tlVarsDefaultValue->ItemIndex(), TrimWhiteSpace(parameter->GetDefaultValue()));
        // An empty QVariant instead of false leaves the box without a state, because Not Null has
        // no meaning for a cursor.
        node->SetValues(tlcVarNotNull->ItemIndex(), QVariant());
        image = ImgCursor;
    } else {
        node->SetTexts(tlVarsDefaultValue->ItemIndex(), parameter->GetDefaultValue());
        node->SetValues(tlcVarNotNull->ItemIndex(), parameter->GetNotNull());
        image = ImgVariable;
    }
    node->SetImageIndex(image);
    node->SetSelectedIndex(image);
}

void TParameterFrame::RefreshItems()
{
    TcxTreeList* grid = ActiveGrid();
    TMetaItemsCollection* items = PageCollection(ActivePageIndex());
    if (!items)
        return;
    // Rows are appended in collection order, which sets up the index match that ItemOfNode needs.
    // The grid isn't cleared here, so it must be empty on entry; FillGrid sees to that.
    grid->BeginUpdate();
    auto end = qScopeGuard([grid] { grid->EndUpdate(); });
    for (int i = 0; i < items->Count(); ++i)
        FillRow(grid, grid->Add(), items->GetItem(i));
}

void TParameterFrame::FillGrid()
{
    TcxTreeList* grid = ActiveGrid();
    // The focus is remembered by index and not by node, because Clear destroys the nodes.
    const int focused = grid->FocusedNode() ? grid->FocusedNode()->Index() : 0;
    FFocusEventSuppressed = true;
    {
        // The guards run in reverse order, so the grid ends its update while focus events are
        // still held back. They also restore both states if an item throws during filling.
        auto resume = qScopeGuard([this] { FFocusEventSuppressed = false; });
        grid->BeginUpdate();
        auto end = qScopeGuard([grid] { grid->EndUpdate(); });
        grid->Clear();
        RefreshItems();
    }
    if (grid->Count() > 0) {
        FFocusEventSuppressed = true;
        // Clamped because the list may have become shorter: with row 4 focused before and three
        // rows now, row 2 gets the focus.
        grid->SetFocusedNode(grid->Items(std::clamp(focused, 0, grid->Count() - 1)));
        FFocusEventSuppressed = false;
    }
    // Called directly because the focus events that normally load the description were suppressed
    // above.
    ShowFocusedItem();
    UpdateDescriptionPane();
}

void TParameterFrame::AfterOpen()
{
    UpdateDescriptionPane();
}

// ---------------------------------------------------------------------------------------
// Description

void TParameterFrame::ShowFocusedItem()
{
    TcxTreeList* grid = ActiveGrid();
    TMetaObject* item = FocusedItem();
    // Setting the text makes the memo report a change; the flag keeps DescriptionMemoChanged from
    // taking it for typing and marking the owner unsaved.
    FLoadingDescription = true;
    frmDesc->BeginUpdate();
    frmDesc->SetText(item ? NormalizeLineEnds(item->GetCommentText()) : QString());
    frmDesc->SetModified(false);
    frmDesc->EndUpdate();
    FLoadingDescription = false;
    TcxTreeListNode* node = grid->FocusedNode();
    FCurrentName = node ? node->Texts(Columns(grid).Name->ItemIndex()) : QString();
    // Resets the pending state, so a description still waiting to be stored has to be stored
    // before this method runs or it is dropped.
    FDescSaved = true;
    FDescPending = false;
    frmDescCapt->setText(QLatin1Char(' ') + GetDescriptionCaption(FCurrentName));
}

void TParameterFrame::DescriptionMemoChanged()
{
    if (FLoadingDescription)
        return;
    SetOwnerSaved(false);
    // Just a mark: the text stays in the memo until the focus, the page or the memo is left and
    // StoreDescriptionInto writes it.
    FDescPending = true;
}

// The base is told of unsaved changes alone. A true value settles this frame's flag and doesn't
// declare the whole owner saved.
void TParameterFrame::SetOwnerSaved(bool saved)
{
    FDescSaved = saved;
    if (!saved)
        TSubObjFrame::SetOwnerSaved(false);
}

// Writes the memo into the given row's item, which must be the row the text was typed for. That is
// why callers pass the row being left and not the new one.
void TParameterFrame::StoreDescriptionInto(TcxTreeList* grid, TcxTreeListNode* node, QObject* sender)
{
    if (!FDescPending)
        return;
    TMetaObject* item = ItemOfNode(grid, node);
    if (!item)
        return;
    const QString text = frmDesc->GetText();
    item->SetComment(text);
    node->SetTexts(Columns(grid).Comment->ItemIndex(), TrimWhiteSpace(text));
    // Without a sender the text is stored silently and stays pending, so a later call with a
    // sender still notifies the host.
    if (sender) {
        if (OnParamsChanged)
            OnParamsChanged(sender);
        FDescPending = false;
    }
}

void TParameterFrame::mmDescExit(QObject* sender)
{
    TcxTreeList* grid = ActiveGrid();
    StoreDescriptionInto(grid, grid->FocusedNode(), sender);
}

void TParameterFrame::UpdateDescriptionPane()
{
    TcxTreeList* grid = ActiveGrid();
    // With a fixed output list the descriptions of output parameters can't be edited, so the pane
    // is hidden as it is for an empty grid.
    const bool fixedOutput = ActivePageIndex() == ppOutput && (FPageFlags & pfOutputFixed);
    if (grid->Count() == 0 || fixedOutput) {
        FDescVisible = false;
        paDesc->hide();
    } else {
        TSubObjFrame::UpdateDescriptionPane();
    }
    // The description column follows the pane: both are shown or neither is, and the check is made
    // on the pane's real state after the base has decided.
    Columns(grid).Comment->SetVisible(FDescVisible && !paDesc->isHidden());
}

// Runs before the tab changes, so ActiveGrid still gives the page whose description is in the
// memo.
void TParameterFrame::pcObjectsPageChanging()
{
    TcxTreeList* grid = ActiveGrid();
    StoreDescriptionInto(grid, grid->FocusedNode(), this);
}

// Runs after the tab has changed. The grid is refilled from the host's collection each time, so
// changes made while the page was hidden show up.
void TParameterFrame::pcObjectsChange()
{
    FillGrid();
    ShowFocusedItem();
    UpdateDescriptionPane();
    UpdateActions();
    if (OnPageChanged)
        OnPageChanged(pcObjects);
}

void TParameterFrame::GridFocusChanged(TcxTreeList* grid, TcxTreeListNode* previous,
                                       TcxTreeListNode* focused)
{
    // Hidden grids can move their focus too; the memo belongs to the active one.
    if (grid != ActiveGrid())
        return;
    // Store first, load second: ShowFocusedItem overwrites the memo and clears the pending mark,
    // so the reverse order would lose the typed text.
    if (previous != focused && previous)
        StoreDescriptionInto(grid, previous, grid);
    frmDesc->setEnabled(focused != nullptr);
    if (previous != focused)
        ShowFocusedItem();
    UpdateActions();
    if (OnFocusedItemChanged)
        OnFocusedItemChanged(this);
}

// ---------------------------------------------------------------------------------------
// Actions and menu

bool TParameterFrame::IsSwitchableShortcut(TAction*) const
{
    return false;
}

void TParameterFrame::SetupActions()
{
    aDuplicate->setVisible(false);
    aReorder->setVisible(false);
    BuildPopupMenu();
}

void TParameterFrame::BuildPopupMenu()
{
    TSubObjFrame::BuildPopupMenu();
    QMenu* menu = PopupMenu();
    // The base's entries are removed and the menu is built anew around this frame's own actions.
    menu->clear();
    for (TAction* action : {aAppend, aInsert, aDelete})
        menu->addAction(action);
    menu->addSeparator();
    menu->addAction(aUp);
    menu->addAction(aDown);
    menu->addSeparator();
    menu->addAction(aExportMetadata);
    for (TcxTreeList* grid : {tlOut, tlVars}) {
        // The policy doubles as a mark that the grid is connected. Without it, building the menu
        // again would connect a second time and open the menu twice per click.
        if (grid->contextMenuPolicy() == Qt::CustomContextMenu)
            continue;
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
            PopupMenu()->popup(grid->viewport()->mapToGlobal(at));
        });
    }
    tlFields->setContextMenuPolicy(Qt::NoContextMenu);
}

void TParameterFrame::UpdateActions()
{
    // The base or a setter may ask for an update before the constructor has made the actions.
    if (!aAppend)
        return;
    const int page = ActivePageIndex();
    TcxTreeList* grid = ActiveGrid();
    // Appending is off on the fields page, on a fixed output page, and on the other pages too as
    // soon as the fields flag is set. Insert and Delete are derived from this state below, so it
    // has to be set first.
    aAppend->setEnabled(!(FPageFlags & pfFields) &&
                        !(page == ppOutput && (FPageFlags & pfOutputFixed)) && page != ppFields);
    if (TcxTreeListNode* node = grid->FocusedNode()) {
        // Moves stop at the ends: of three rows, row 0 can go down, row 1 both ways and row 2 up.
        const int index = node->Index();
        aUp->setEnabled(FReorderAllowed && index > 0);
        aDown->setEnabled(FReorderAllowed && index < grid->Count() - 1);
        aDelete->setEnabled(grid->Count() > 0 && aAppend->isEnabled());
        aInsert->setEnabled(aDelete->isEnabled());
    } else {
        for (TAction* action : {aUp, aDown, aDelete, aInsert})
            action->setEnabled(false);
    }
    // Comes last so that the base's actions get their state from this frame's rules, before the
    // listener is told.
    UpdateActionStates();
    if (OnActionsUpdated)
        OnActionsUpdated(this);
}

void TParameterFrame::UpdateActionStates()
{
    aEdit->setEnabled(false);
    aRename->setEnabled(false);
    aDrop->setEnabled(HasFocusedItem());
    aDuplicate->setEnabled(false);
    aExportMetadata->setEnabled(ActiveGrid()->Count() > 0 &&
                                HasFormCreator(creators::kCreateDataExportWizard));
}

// ---------------------------------------------------------------------------------------
// Names

QString TParameterFrame::TemplateName(int page) const
{
    TStoredProcSubItemTemplates* procedures = ProcedureSubItemTemplates();
    // An empty template counts as not set, so a new item gets a built-in name instead of a blank
    // one.
    auto value = [](const QByteArray& text, const char* fallback) {
        return text.isEmpty() ? QString::fromLatin1(fallback) : QString::fromUtf8(text);
    };
    switch (page) {
    case ppOutput:
        return value(procedures ? procedures->OutputParamName : QByteArray(), "NEW_OUTPARAM");
    case ppInput:
        return value(procedures ? procedures->InputParamName : QByteArray(), "NEW_INPARAM");
    case ppVariables:
        break;
    default:
        return {};
    }
    // Variables take their template from the kind of object that owns them. For a host of another
    // kind the name stays empty, and RenameNode then leaves the new row unnamed.
    const int kind = HostKind();
    TTemplates* templates = AppObjectTemplates();
    if (kind == ogProcedures || kind == ogFunctions)
        return value(procedures ? procedures->VariableName : QByteArray(), "NEW_VAR");
    if (kind == ogDBTriggers)
        return value(templates ? templates->DBTrigger.VariableName : QByteArray(), "NEW_VAR");
    if (kind == ogTriggers) {
        TTableSubItemTemplates* sub = AppTableSubItemTemplates();
        return value(sub ? sub->Triggers.VariableName : QByteArray(), "NEW_VAR");
    }
    return {};
}

// Checks the name against the collections it shares a scope with. It returns true with a usable
// name, which may have been changed to a unique one, and false if the name is refused. The item
// itself isn't renamed; the caller does that.
bool TParameterFrame::CheckNewName(QString& name, TMetaObject* item, bool asCursor)
{
    if (!item || name.isEmpty())
        return false;
    // The collections the name may clash in, each with the kind the question names.
    QList<QPair<TMetaItemsCollection*, int>> scopes;
    if (!qobject_cast<TIFParameter*>(item)) {
        scopes.append({PageCollection(ppFields), nkField});
    } else if (asCursor) {
        // A cursor is compared with the variables page alone, while a parameter or variable must
        // differ from inputs, outputs and variables together.
        scopes.append({PageCollection(ppVariables), nkCursor});
    } else {
        scopes.append({PageCollection(ppInput), nkInputParameter});
        scopes.append({PageCollection(ppOutput), nkOutputParameter});
        scopes.append({PageCollection(ppVariables), nkVariable});
    }
    auto takenIn = [item](TMetaItemsCollection* items, const QString& candidate) {
        if (!items)
            return false;
        const QByteArray wanted = candidate.toUtf8();
        for (int i = 0; i < items->Count(); ++i) {
            TMetaObject* other = items->GetItem(i);
            // The item itself is skipped, so keeping its own name is no clash, and letter case
            // makes no difference: total clashes with TOTAL.
            if (other != item && other->GetName().compare(wanted, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    int clashKind = -1;
    // Stops at the first collection with a clash, because the question can name one kind.
    for (const auto& [items, kind] : scopes)
        if (takenIn(items, name)) {
            clashKind = kind;
            break;
        }
    if (clashKind < 0)
        return true;
    // The first free number across every collection.
    QString unique;
    // Numbers are tried from 1 across the whole scope: with NEW_VAR and NEW_VAR1 taken, NEW_VAR
    // becomes NEW_VAR2. The loop ends because the collections are finite.
    for (int number = 1;; ++number) {
        unique = name + QString::number(number);
        bool taken = false;
        for (const auto& scope : scopes)
            taken = taken || takenIn(scope.first, unique);
        if (!taken)
            break;
    }
    // An item without a name is a new one, so its template name is made unique without a question.
    // AddItem clears the name for this reason.
    if (!item->GetName().isEmpty()) {
        TBaseServer* server = GetBaseServer();
        QString question = Loc("sParamNameExists",
                               "%s named %s already exists.\r\nGenerate the unique name automatically?");
        // The two placeholders are filled in order, first the kind and then the name, each
        // replacement taking the first one left.
        for (const QString& part : {server ? server->GetKindCaption(clashKind) : QString(), name})
            if (const qsizetype at = question.indexOf(QStringLiteral("%s")); at >= 0)
                question.replace(at, 2, part);
        if (!AskYesNo(question))
            return false;
    }
    name = unique;
    frmDescCapt->setText(QLatin1Char(' ') + GetDescriptionCaption(name));
    return true;
}

// Carries the text of the name cell into the item, or restores the cell if the name is empty or
// refused. With fresh set, the test for an unchanged name is skipped, as AddItem needs it for a
// row just created.
void TParameterFrame::RenameNode(TcxTreeList* grid, TcxTreeListNode* node, bool fresh)
{
    const int nameColumn = Columns(grid).Name->ItemIndex();
    TMetaObject* item = ItemOfNode(grid, node);
    if (!item || !node->Values(nameColumn).canConvert<QString>())
        return;
    TIFDatabase* db = IFDatabase();
    QString text = node->Texts(nameColumn).trimmed();
    // Remembered before the quotes are removed, because the source name of a variable is quoted
    // again further down.
    const bool quoted = IsQuotedName(text);
    if (quoted)
        text = DequoteName(text);
    // Variables are exempt from capitalising and keep the case in which they were typed.
    if (db && db->IsCapitalizingNames() && grid != tlVars)
        text = text.toUpper();
    const QString current = ItemName(item);
    // A name that differs in nothing but case counts as no rename: there is no clash check and the
    // host isn't notified.
    if (!fresh && !current.isEmpty()) {
        const bool exact = db && db->IsDialect3() && text == current;
        if (exact || QString::localeAwareCompare(text.toLower(), current.toLower()) == 0) {
            node->SetTexts(nameColumn, text);
            return;
        }
    }
    if (text.isEmpty()) {
        node->SetTexts(nameColumn, current);
        return;
    }
    auto* parameter = qobject_cast<TIFParameter*>(item);
    // The check may replace text with a unique name, so the cell is written again afterwards.
    if (!CheckNewName(text, item, parameter && parameter->IsCursor())) {
        node->SetTexts(nameColumn, current);
        return;
    }
    node->SetTexts(nameColumn, text);
    item->SetName(text.toUtf8());
    if (auto* variable = qobject_cast<TIFContextVariable*>(item)) {
        bool quoteLocals = false;
        if (TIBAppSettings* settings = GetAppSettings())
            if (TIBToolOptions* tools = settings->GetToolOptions())
                quoteLocals = tools->GetObjEditors()->StoredProc.QuoteLocalVariables;
        // A variable keeps a source name beside its plain name, the form with any quotes. It is
        // normalised if the user typed quotes or the options ask for quoted locals, and otherwise
        // equals the name.
        if (quoted || quoteLocals)
            variable->SetSourceName(NormalizeName(text, db ? db->QuoteReserved() : true,
                                                  db && !db->IsDialect3(),
                                                  db ? IsReservedWord(text, db) : false));
        else
            variable->SetSourceName(text);
    }
    FCurrentName = text;
    if (OnParamsChanged)
        OnParamsChanged(grid);
}

void TParameterFrame::RenameItem(TcxTreeListColumn* column)
{
    TcxTreeList* grid = ActiveGrid();
    // Just the name column holds editable names, and without a focused row there is nothing to
    // rename.
    if (column != Columns(grid).Name || !grid->FocusedNode())
        return;
    RenameNode(grid, grid->FocusedNode(), false);
}

// ---------------------------------------------------------------------------------------
// Adding, deleting, moving

void TParameterFrame::InitNewRow(TcxTreeList* grid, TcxTreeListNode* node, TIFParameter* item)
{
    const int page = PageOfGrid(grid);
    const int image = page == ppOutput ? ImgOutput : page == ppVariables ? ImgVariable : ImgInput;
    node->SetImageIndex(image);
    node->SetSelectedIndex(image);
    // The template name is put into the cell and not into the item; RenameNode later reads it from
    // there, makes it unique and stores it.
    node->SetTexts(Columns(grid).Name->ItemIndex(), TemplateName(page));
    // A new item needs some valid type before its type text can be shown, and SMALLINT is the
    // starting point until the popup changes it.
    item->GetDataType()->SetDataType(ibftSmallint);
    node->SetTexts(Columns(grid).Type->ItemIndex(), GetTypeText(item));
    if (TcxTreeListColumn* notNull = Columns(grid).NotNull)
        node->SetValues(notNull->ItemIndex(), item->GetNotNull());
}

// Adds an item and its row, at the end or before the focused row, then names it through
// RenameNode. Inserting needs a focused row, while appending also works in an empty grid.
void TParameterFrame::AddItem(bool append)
{
    const int page = ActivePageIndex();
    TcxTreeList* grid = ActiveGrid();
    TMetaItemsCollection* items = PageCollection(page);
    if (!items)
        return;
    // Fields aren't created here: the host is told and the list stays as it is.
    if (page == ppFields) {
        if (OnParamsChanged)
            OnParamsChanged(this);
    } else {
        TcxTreeListNode* focused = grid->FocusedNode();
        if (!append && !focused)
            return;
        TcxTreeListNode* node = nullptr;
        TIFParameter* item = nullptr;
        {
            grid->BeginUpdate();
            auto end = qScopeGuard([grid] { grid->EndUpdate(); });
            if (append) {
                item = qobject_cast<TIFParameter*>(items->Add());
                node = grid->Add();
            } else {
                const int index = focused->Index();
                // Item and row go in at the same index, which the new item takes over from the
                // focused one. Inserting at row 1 of three pushes the old rows 1 and 2 to 2 and 3
                // on both sides.
                item = qobject_cast<TIFParameter*>(items->InsertAt(index));
                node = new TcxTreeListNode;
                grid->insertTopLevelItem(index, node);
            }
            if (!item)
                return;
            // The empty name marks the item as new, so CheckNewName numbers a clashing template
            // name without asking.
            item->SetName({});
            if (items->IndexOfObject(item) >= 0)
                item->SetPos(items->IndexOfObject(item));
            InitNewRow(grid, node, item);
        }
        if (!grid->hasFocus())
            grid->setFocus();
        // The focus change stores a pending description into the row being left, so it comes after
        // the update block, when rows and items match again.
        grid->SetFocusedNode(node);
        node->MakeVisible();
        // Has to follow the focus change, since FCurrentName should end up as the name of the new
        // row.
        RenameNode(grid, node, true);
    }
    ShowFocusedItem();
    UpdateDescriptionPane();
    UpdateActions();
}

void TParameterFrame::aDeleteExecute()
{
    DropItem();
    FireAction(aDelete);
}

bool TParameterFrame::ConfirmDropItem()
{
    TcxTreeList* grid = ActiveGrid();
    // While a cell is open, Delete belongs to its text and not to the row. An unnamed row can't be
    // asked about and is refused as well.
    if (grid->IsEditing())
        return false;
    TcxTreeListNode* node = grid->FocusedNode();
    const QString name = node ? node->Texts(Columns(grid).Name->ItemIndex()) : QString();
    if (name.isEmpty())
        return false;
    const int page = ActivePageIndex();
    const int kind = page == ppVariables ? nkVariable
                     : page == ppFields  ? nkField
                     : page == ppOutput  ? nkOutputParameter
                                         : nkInputParameter;
    return ConfirmDropObjects(kind, false, name);
}

void TParameterFrame::DropItem()
{
    TcxTreeList* grid = ActiveGrid();
    if (grid->IsEditing())
        return;
    const int page = ActivePageIndex();
    TMetaItemsCollection* items = PageCollection(page);
    TcxTreeListNode* node = grid->FocusedNode();
    // Rows of the fields page aren't removed here; the host still hears of the request below.
    if (page != ppFields && items && node) {
        // Taken before anything is deleted, because the node is gone once its Delete has run.
        const int index = node->Index();
        if (index < items->Count()) {
            ChangeRows(grid, items, [&] {
                items->DeleteItem(index, false);
                node->Delete();
            });
        }
    }
    if (OnParamsChanged)
        OnParamsChanged(this);
    // The focus moved while its events were held back, so the pane is loaded here. This also drops
    // a description still pending for the deleted row.
    ShowFocusedItem();
    UpdateDescriptionPane();
    UpdateActions();
}

// Runs a change that touches rows and items as one step. Both sides hold their updates and focus
// events are ignored until it ends, so no handler looks up an item while the indexes differ. The
// guards undo this even if the change throws.
void TParameterFrame::ChangeRows(TcxTreeList* grid, TMetaItemsCollection* items,
                                 const std::function<void()>& change)
{
    grid->BeginUpdate();
    items->BeginUpdate();
    auto end = qScopeGuard([grid, items] {
        items->EndUpdate();
        grid->EndUpdate();
    });
    FFocusEventSuppressed = true;
    auto resume = qScopeGuard([this] { FFocusEventSuppressed = false; });
    change();
}

// Moves a row and its item to a final position. Both indexes are checked against the grid and the
// collection, since a half-done move would leave the two out of step.
void TParameterFrame::MoveItem(int fromIndex, int toIndex)
{
    TcxTreeList* grid = ActiveGrid();
    TMetaItemsCollection* items = PageCollection(ActivePageIndex());
    if (!items || fromIndex < 0 || fromIndex >= grid->Count() || toIndex < 0 ||
        toIndex >= grid->Count() || fromIndex >= items->Count() || toIndex >= items->Count())
        return;
    ChangeRows(grid, items, [&] {
        // The target counts after the row has been taken out: moving 0 to 2 in A, B, C gives B, C,
        // A. The collection has to use the same meaning of the two indexes.
        QTreeWidgetItem* row = grid->takeTopLevelItem(fromIndex);
        grid->insertTopLevelItem(toIndex, row);
        items->MoveItem(fromIndex, toIndex);
        if (auto* container = qobject_cast<TIFDataContainer*>(items->GetItem(toIndex)))
            container->SetPos(toIndex);
        // Taking the row out moved the focus elsewhere, so it is given back to the moved row while
        // focus events are still suppressed.
        grid->SetFocusedNode(grid->Items(toIndex));
    });
    FCurrentName = grid->Items(toIndex)->Texts(Columns(grid).Name->ItemIndex());
    if (OnParamsChanged)
        OnParamsChanged(this);
    UpdateActions();
}

void TParameterFrame::MoveFocused(int direction)
{
    TcxTreeList* grid = ActiveGrid();
    TcxTreeListNode* node = grid->FocusedNode();
    if (!node)
        return;
    const int index = node->Index();
    // At either end the method returns before FireAction, so no move is reported that didn't
    // happen.
    if (direction < 0 && index > 0)
        MoveItem(index, index - 1);
    else if (direction > 0 && index < grid->Count() - 1)
        MoveItem(index, index + 1);
    else
        return;
    FireAction(direction < 0 ? aUp : aDown);
    ShowFocusedItem();
    UpdateDescriptionPane();
}

// ---------------------------------------------------------------------------------------
// Keys, mouse, drawing

bool TParameterFrame::eventFilter(QObject* watched, QEvent* event)
{
    // ClosePopup sets FPopupClosing around its own hide, so this branch catches the closings that
    // didn't come from the buttons. Forgetting the row makes sure that a later OK finds no item to
    // write to.
    if (watched == paVars && event->type() == QEvent::Hide && !FPopupClosing) {
        // Closed by a click outside or Escape: the edit is cancelled.
        FPopupGrid = nullptr;
        FPopupNode = nullptr;
        return false;
    }
    auto* grid = qobject_cast<TcxTreeList*>(watched);
    if (grid && PageOfGrid(grid) >= 0) {
        // While a cell is being edited the keys are left to the editor; otherwise Delete or Insert
        // would act on the row.
        if (event->type() == QEvent::KeyPress && !grid->IsEditing()) {
            bool handled = false;
            GridKeyDown(grid, static_cast<QKeyEvent*>(event), handled);
            if (handled)
                return true;
        } else if (event->type() == QEvent::FocusIn) {
            FrameEnter();
        } else if (event->type() == QEvent::FocusOut) {
            FrameExit();
        }
        // Grid events go past TSubObjFrame's filter directly to the one below it, so the key and
        // focus handling above isn't done a second time for them.
        return TLocalizedFrame::eventFilter(watched, event);
    }
    return TSubObjFrame::eventFilter(watched, event);
}

void TParameterFrame::GridKeyDown(TcxTreeList* grid, QKeyEvent* event, bool& handled)
{
    if (grid == tlFields || grid != ActiveGrid())
        return;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Ctrl with an arrow is swallowed even if the move is disabled, so that the grid doesn't
        // change its focus instead. A plain arrow is left to the grid.
        if (ctrl) {
            TAction* action = event->key() == Qt::Key_Up ? aUp : aDown;
            if (action->isEnabled())
                action->Execute();
            handled = true;
        }
        break;
    case Qt::Key_Insert:
        // Insert needs a focused row, so in an empty grid the key falls back to appending.
        if (aInsert->isEnabled())
            aInsert->Execute();
        else if (aAppend->isEnabled())
            aAppend->Execute();
        handled = true;
        break;
    case Qt::Key_Delete:
        // Ctrl+Delete runs aDelete, whose handler drops the row without calling ConfirmDropItem;
        // the plain key goes through miDropClick instead.
        if (ctrl) {
            if (aDelete->isEnabled())
                aDelete->Execute();
        } else {
            miDropClick();
        }
        handled = true;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter posts a cell edit (the editor's own); outside an edit it does nothing.
        handled = true;
        break;
    default:
        break;
    }
}

void TParameterFrame::GridDoubleClick(TcxTreeList* grid, const TcxTreeListHitTest& hit)
{
    if (!hit.Node)
        return;
    if (aEdit->isEnabled())
        aEdit->Execute();
    TcxTreeListColumn* type = Columns(grid).Type;
    // Moves to the type cell unless it is already current, so a further double click doesn't
    // select it again.
    if (grid != tlFields && type && grid->currentColumn() != type->ItemIndex())
        grid->setCurrentItem(hit.Node, type->ItemIndex());
}

void TParameterFrame::GridCustomDraw(TcxTreeList* grid, QPainter* painter,
                                     TcxTreeListCustomDrawInfo& info)
{
    // Items not yet on the server have bold names.
    TMetaObject* item = ItemOfNode(grid, info.Node);
    if (!item)
        return;
    // Must come before the return for other columns, as the font also has to reach the default
    // drawing.
    if (info.Column == Columns(grid).Name)
        info.Font.setBold(item->IsNew());
    if (grid == tlFields || info.Column != Columns(grid).Type)
        return;
    auto* container = qobject_cast<TIFDataContainer*>(item);
    const int image = container ? InheritedTypeImage(container) : -1;
    TdmImages* images = dmImages();
    // Cells without an inherited type are left to the default drawing; from here on the cell is
    // painted completely by hand.
    if (image < 0 || !images || !images->ImageList)
        return;
    const QRect cell = info.Bounds;
    painter->save();
    painter->fillRect(cell, info.Background.isValid() ? info.Background
                                                      : grid->palette().color(info.Selected
                                                                                  ? QPalette::Highlight
                                                                                  : QPalette::Base));
    TImageList* list = images->ImageList;
    // The picture is centred in height: one of 16 pixels in a cell of 24 starts 4 pixels down. The
    // text begins at its width plus 5, here 21 pixels from the left edge.
    list->Draw(*painter, cell.left() + 2, cell.top() + (cell.height() - list->Height()) / 2, image);
    painter->setFont(info.Font);
    painter->setPen(info.TextColor.isValid()
                        ? info.TextColor
                        : grid->palette().color(info.Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(cell.adjusted(list->Width() + 5, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop,
                      info.Text.isEmpty() ? info.Node->Texts(info.Column->ItemIndex()) : info.Text);
    painter->restore();
    // Tells the grid that the cell is finished; without it the default text would be drawn over
    // the picture.
    info.Done = true;
}

// ---------------------------------------------------------------------------------------
// Type popup

bool TParameterFrame::IsTypePopupShown() const
{
    return paVars && paVars->isVisible();
}

// Opens the type editor for the focused row. The fields page is excluded, and so is a row whose
// item isn't a parameter or variable.
void TParameterFrame::ShowTypePopup()
{
    TcxTreeList* grid = ActiveGrid();
    TcxTreeListNode* node = grid->FocusedNode();
    if (grid == tlFields || !node || !qobject_cast<TIFParameter*>(ItemOfNode(grid, node)))
        return;
    // The row is remembered because OK has to write to the one the popup was opened for, even if
    // the focus has moved.
    FPopupGrid = grid;
    FPopupNode = node;
    BuildTypePopup();
    tlInTypePropertiesInitPopup();
    const QRect cell = grid->visualItemRect(node);
    const int typeColumn = Columns(grid).Type->ItemIndex();
    const int right = grid->header()->sectionViewportPosition(typeColumn) +
                      grid->header()->sectionSize(typeColumn);
    const QPoint below = grid->viewport()->mapToGlobal(QPoint(right, cell.bottom() + 1));
    // Keeps a size the user or the layout has enlarged and prevents one below the minimum.
    paVars->resize(std::max(PopupSize, paVars->width()), std::max(PopupSize, paVars->height()));
    // The popup's right edge lines up with that of the type column: with the column ending at 900
    // and a popup 300 wide it starts at 600.
    paVars->move(below.x() - paVars->width(), below.y());
    paVars->show();
}

// Loads the remembered row's item into the popup, or the focused one if none is remembered. It
// must run before the popup is shown, as the same widgets are reused for each row.
void TParameterFrame::tlInTypePropertiesInitPopup()
{
    InitFrame();
    TcxTreeList* grid = FPopupGrid ? FPopupGrid.data() : ActiveGrid();
    auto* item = qobject_cast<TIFParameter*>(ItemOfNode(grid, FPopupNode ? FPopupNode : grid->FocusedNode()));
    if (!item)
        return;
    BuildTypePopup();
    // Clears the query of the row shown before, which a plain variable would otherwise still offer
    // on its cursor tab.
    frmCursorQuery->SetText({});
    TIFDatabase* db = IFDatabase();
    const int page = PageOfGrid(grid);
    // The choice between variable and cursor exists for variables on Firebird 2 or later.
    // Elsewhere the tabs are hidden, and closing then treats the content as a plain type.
    const bool tabs = page == ppVariables && db && db->IsFirebird2OrLater();
    pcVars->SetHideTabs(!tabs);
    if (item->IsCursor()) {
        pcVars->SetActivePage(tsCursor);
        frmCursorQuery->SetText(item->GetDefaultValue());
    } else {
        pcVars->SetActivePage(tsVariable);
    }
    // Called directly because choosing the page that is already active gives no change signal,
    // though the tabs may have been shown or hidden.
    pcVarsChange();
    const QString caption = page == ppInput    ? Loc("sInputParam", "Input Parameter")
                            : page == ppOutput ? Loc("sOutputParam", "Output Parameter")
                                               : Loc("sVariable", "Variable");
    frmDataType->SetTypeCaption(QLatin1Char(' ') + caption + QLatin1Char(' '));
    frmDataType->ShowItem(item);
    // The third choice of the type source is disabled for the output of a function; the button may
    // be missing, hence the test.
    if (QAbstractButton* column = frmDataType->gbBasedOn->ItemButton(2))
        column->setEnabled(!(item->IsOutput() && HostKind() == ogFunctions));
}

void TParameterFrame::pcVarsChange()
{
    if (!paVars)
        return;
    // The query builder works on a cursor's query, so its button shows on that tab alone.
    bnEditInQB->setVisible(!pcVars->HideTabs() && pcVars->ActivePage() == tsCursor);
    // The query builder lives above this library: disabled while the program has none.
    bnEditInQB->setEnabled(HasFormCreator(creators::kModalSQLBuilder));
}

void TParameterFrame::ClosePopup()
{
    // Marks the hide as the frame's own, so eventFilter doesn't treat it as a cancel. The
    // remembered row is forgotten afterwards in either case.
    FPopupClosing = true;
    if (paVars)
        paVars->hide();
    FPopupClosing = false;
    FPopupGrid = nullptr;
    FPopupNode = nullptr;
}

// Finishes the popup. Cancel, or a row that no longer has an item, closes it without changes. On
// OK the input is checked and written to item and row; false means something was refused and the
// popup stays open for correction.
bool TParameterFrame::tlInTypePropertiesCloseQuery(bool ok)
{
    TcxTreeList* grid = FPopupGrid;
    TcxTreeListNode* node = FPopupNode;
    auto* item = grid && paVars ? qobject_cast<TIFParameter*>(ItemOfNode(grid, node)) : nullptr;
    if (!ok || !item) {
        ClosePopup();
        return true;
    }
    const TGridColumns& columns = Columns(grid);
    // Changing between variable and cursor is a change of kind that needs a new name check,
    // because the two are checked against different collections.
    const bool toCursor = !item->IsCursor() && !pcVars->HideTabs() && pcVars->ActivePage() == tsCursor;
    const bool toVariable = item->IsCursor() && pcVars->ActivePage() == tsVariable;
    QString name = ItemName(item);
    if (toCursor || toVariable) {
        // The item takes the type of its new role just for the name check and gets the old one
        // back at once, so a refused name leaves it as it was.
        const TIFFieldType saved = item->GetDataType()->DataType();
        item->GetDataType()->SetDataType(toCursor ? ibftUnknown : ibftSmallint);
        const bool accepted = CheckNewName(name, item, toCursor);
        item->GetDataType()->SetDataType(saved);
        if (!accepted)
            return false;
    }
    if (pcVars->ActivePage() == tsVariable || pcVars->HideTabs()) {
        // The project's state-change handler is held back while the frame writes the item,
        // and given back afterwards so that the host keeps hearing of later changes.
        auto* project = qobject_cast<TIFProject*>(Database());
        auto held = project ? std::move(project->Project().OnKindsChanged)
                            : std::function<void(TMetaProject*)>();
        if (project)
            project->Project().OnKindsChanged = nullptr;
        bool stored = false;
        {
            auto restore = qScopeGuard([&] {
                if (project)
                    project->Project().OnKindsChanged = std::move(held);
            });
            stored = frmDataType->ApplyToItem();
        }
        // The type editor refused the input; the held handler has already been given back at this
        // point.
        if (!stored)
            return false;
        node->SetTexts(columns.Type->ItemIndex(), GetTypeText(item));
        // Output parameters have no default column, so the slot is tested before use.
        if (columns.Default)
            node->SetTexts(columns.Default->ItemIndex(), item->GetDefaultValue());
        if (columns.NotNull)
            node->SetValues(columns.NotNull->ItemIndex(), item->GetNotNull());
        if (grid == tlVars) {
            node->SetImageIndex(ImgVariable);
            node->SetSelectedIndex(ImgVariable);
        }
    } else {
        QString text = frmCursorQuery->GetText().trimmed();
        TPrecompilerError error{QString(), -1, -1};
        CheckSelectSyntax(text, error);
        if (!error.ErrorText.isEmpty()) {
            frmCursorQuery->smmEdit()->ShowErrorLine(std::max(0, error.Line - 1), std::max(0, error.Column - 1));
            return false;
        }
        // The text was trimmed above, so a semicolon followed by a line break is found too. One is
        // removed, and the query is stored without it.
        if (text.endsWith(QLatin1Char(';')))
            text.chop(1);
        // A cursor is stored as a variable of unknown type whose default value is the query.
        item->GetDataType()->SetDataType(ibftUnknown);
        item->SetDefaultValue(text);
        node->SetTexts(columns.Type->ItemIndex(), QStringLiteral("CURSOR"));
        if (columns.Default)
            node->SetTexts(columns.Default->ItemIndex(), TrimWhiteSpace(text));
        node->SetImageIndex(ImgCursor);
        node->SetSelectedIndex(ImgCursor);
    }
    // The new name is written last, after type or query have been accepted, so a refusal above
    // doesn't leave a renamed item behind.
    if (toCursor || toVariable) {
        node->SetTexts(columns.Name->ItemIndex(), name);
        item->SetName(name.toUtf8());
        if (auto* variable = qobject_cast<TIFContextVariable*>(item)) {
            TIFDatabase* db = IFDatabase();
            // The style of the old source name is kept: one that was quoted is normalised again,
            // one without quotes takes the plain name.
            variable->SetSourceName(IsQuotedName(variable->GetSourceName())
                                        ? NormalizeName(name, db ? db->QuoteReserved() : true,
                                                        db && !db->IsDialect3(),
                                                        db ? IsReservedWord(name, db) : false)
                                        : name);
        }
    }
    ClosePopup();
    // The popup is closed before the host hears of the change, and an OK that altered nothing
    // isn't reported.
    if (item->IsModified() && OnParamsChanged)
        OnParamsChanged(paVars);
    return true;
}

void TParameterFrame::bnEditInQBClick()
{
    TQueryRequest request;
    request.Database = Database();
    request.SQL = frmCursorQuery->GetText();
    // The request carries the query both ways; without a registered builder the call fails and the
    // text stays as it is.
    if (!CallCreator(creators::kModalSQLBuilder, request))
        return;
    if (request.Accepted) {
        const QString text = request.SQL.trimmed();
        // An empty result from the builder doesn't wipe out the query already typed.
        if (!text.isEmpty())
            frmCursorQuery->SetText(text);
    }
}

// ---------------------------------------------------------------------------------------
// Column widths

QString TParameterFrame::ColumnWidthsKey(int page) const
{
    // An empty key means that the widths of that page aren't kept. For a function just the
    // variables page has one, and it is shared with procedures and triggers; a view keeps its
    // fields page.
    const int kind = HostKind();
    if (kind == ogViews)
        return page == ppFields ? QStringLiteral("FieldsColWidth") : QString();
    if (page == ppVariables)
        return QStringLiteral("SPVarsColWidth");
    if (kind == ogProcedures && page == ppInput)
        return QStringLiteral("SPParametersColWidth");
    if (kind == ogProcedures && page == ppOutput)
        return QStringLiteral("SPParametersOColWidth");
    return {};
}

void TParameterFrame::LoadColumnWidths()
{
    // Each width set while loading reports a resize: nothing is written back meanwhile.
    ++FLoadingWidths;
    auto done = qScopeGuard([this] { --FLoadingWidths; });
    ForEachColumnWidthsKey([this](TFormStorage& storage, int page, const QString& key) {
        FGrids[page]->SetColumnWidthsText(storage.ReadString(key, {}));
    });
}

void TParameterFrame::SaveColumnWidths()
{
    // A counter and not a flag, so nested loading stays protected until the outermost call is
    // done.
    if (FLoadingWidths > 0)
        return;
    ForEachColumnWidthsKey([this](TFormStorage& storage, int page, const QString& key) {
        storage.WriteString(key, FGrids[page]->ColumnWidthsText());
    });
}

void TParameterFrame::ForEachColumnWidthsKey(
    const std::function<void(TFormStorage& storage, int page, const QString& key)>& visit) const
{
    // Column widths are a convenience, so an error in the storage ends the walk quietly and
    // doesn't disturb the editor. The remaining pages are then skipped.
    try {
        auto* owner = qobject_cast<TfmBaseChild*>(FHost.data());
        // Widths are kept in the storage of the host's form; a host of another class or without
        // storage keeps none.
        if (!owner || !owner->FormStorage())
            return;
        for (int page = 0; page < 4; ++page) {
            const QString key = ColumnWidthsKey(page);
            if (!key.isEmpty())
                visit(*owner->FormStorage(), page, key);
        }
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------------------
// Entry points

void ShowParameterFrame(TParameterFrame*& frame, QWidget* host, QWidget* panel,
                        TStatusBar* statusBar, const QString& ownerName, int pageFlags,
                        TMetaDatabase* database)
{
    // The frame is created on the first call and reused afterwards through the caller's pointer,
    // which must start as null.
    if (!frame) {
        auto* made = CreateForm<TParameterFrame>(host);
        // Comes before Setup, because the collections and kinds the frame asks for during set-up
        // are supplied by the host.
        made->SetHost(host);
        made->SetVisiblePages(pageFlags);
        try {
            made->Setup(panel, database, ownerName, nullptr);
        } catch (...) {
            // The caller's pointer is assigned after a successful set-up, so after a failure it is
            // still null and the next call can start again.
            delete made;
            throw;
        }
        frame = made;
        frame->SetupActions();
        if (host && host->isWindow() && frame->ActiveGrid()->isVisible())
            frame->ActiveGrid()->setFocus();
        if (statusBar)
            frame->frmDesc->SetStatusBar(statusBar);
        ApplyCurrentAppearance(frame);
    }
    // Needed for a reused frame whose pages may differ this time; right after creation the flags
    // are equal and it returns at once.
    frame->SetVisiblePages(pageFlags);
    frame->ApplyColumnVisibility();
    frame->Open(ownerName, database, false);
    if (ownerName.isEmpty()) {
        // A new object has no name yet: bound and refilled all the same.
        frame->SetDatabase(database);
        frame->RefreshWith(false);
        frame->UpdateActions();
    }
}

void SelectParameterRow(TParameterFrame* frame, const QString& name, int kind)
{
    if (!frame)
        return;
    // Kinds other than field, input and output lead to the variables page, which covers cursors
    // too.
    const int page = kind == nkField              ? TParameterFrame::ppFields
                     : kind == nkInputParameter   ? TParameterFrame::ppInput
                     : kind == nkOutputParameter  ? TParameterFrame::ppOutput
                                                  : TParameterFrame::ppVariables;
    TTabSheet* sheet = frame->Page(page);
    // A page hidden for this object isn't brought up; the selection stays where it was.
    if (!sheet->TabVisible())
        return;
    // The page is switched before the search, because its grid is filled from the collection when
    // it becomes active.
    if (frame->pcObjects->ActivePage() != sheet)
        frame->pcObjects->SetActivePage(sheet, true);
    TcxTreeList* grid = frame->Grid(page);
    for (int i = 0; i < grid->Count(); ++i)
        if (grid->Items(i)->Texts(0) == name) {
            grid->SetFocusedNode(grid->Items(i));
            grid->Items(i)->MakeVisible();
            return;
        }
}

} // namespace harlock
