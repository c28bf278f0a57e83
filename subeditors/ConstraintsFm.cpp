#include "subeditors/ConstraintsFm.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/IFEditorHelpers.h"
#include "shell/BaseChildF.h"
#include "shell/ImagesDm.h"
#include "subeditors/ConstrF.h"
#include "subeditors/SubEditorDialogs.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/core/FormStorage.h"
#include "widgets/core/ImageLists.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QRegularExpression>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

namespace harlock {

namespace {

struct TPageKind {
    const char* Sheet;
    const char* GridName;
    const char* Id;
    const char* Caption;
    int Kind;
    TIFConstraintType Type;
    int ObjectKind;
    int Help;
};
const TPageKind PageKinds[TConstraintFrame::PageCount] = {
    {"tsPrimary", "tlObjects", "sPrimaryKey", "Primary Key", ogPrimaryKeys, ibctPrimary, nkPrimaryKey, 54341},
    {"tsForeign", "tlForeigns", "sForeignKeys", "Foreign Keys", ogForeignKeys, ibctForeign, nkForeignKey, 54342},
    {"tsCheck", "tlChecks", "sChecks", "Checks", ogChecks, ibctCheck, nkCheck, 54343},
    {"tsUnique", "tlUniques", "sUniques", "Uniques", ogUniqueKeys, ibctUnique, nkUnique, 54344},
};

} // namespace

TConstraintFrame::TConstraintFrame(QWidget* parent) : TIFSubObjFrame(parent)
{
    setObjectName(QStringLiteral("ConstraintFrame"));
    // The pages lie above the one description pane: the splitter holds the page control.
    auto* box = static_cast<QVBoxLayout*>(layout());
    box->removeWidget(pcObjects);
    tsPrimary->layout()->removeWidget(spDesc);
    spDesc->setParent(this);
    box->addWidget(spDesc);
    tsPrimary->layout()->addWidget(tlObjects);
    spDesc->insertWidget(0, pcObjects);
    spDesc->setStretchFactor(0, 1);
    spDesc->setSizes({200, DescriptionHeight});
    pcObjects->SetHideTabs(false);

    tsForeign = new TTabSheet(pcObjects, QStringLiteral("tsForeign"));
    tsCheck = new TTabSheet(pcObjects, QStringLiteral("tsCheck"));
    tsUnique = new TTabSheet(pcObjects, QStringLiteral("tsUnique"));
    TTabSheet* sheets[PageCount] = {tsPrimary, tsForeign, tsCheck, tsUnique};
    TcxTreeList* grids[PageCount] = {tlObjects, nullptr, nullptr, nullptr};
    for (int i = 1; i < PageCount; ++i) {
        auto* pageBox = Unpadded(new QVBoxLayout(sheets[i]));
        grids[i] = new TcxTreeList(sheets[i], QString::fromLatin1(PageKinds[i].GridName));
        pageBox->addWidget(grids[i]);
    }
    tlForeigns = grids[piForeign];
    tlChecks = grids[piCheck];
    tlUniques = grids[piUnique];
    for (int i = 0; i < PageCount; ++i)
        BuildPage(i, sheets[i], grids[i]);

    aRecompute = FrameActions()->Add(QStringLiteral("aRecompute"), Loc("sRecomputeIndex", "Recompute Index"),
                                     scNone, 282);
    aRecompute->OnExecute = [this](TAction*) { aRecomputeExecute(); };
    addAction(aRecompute);

    // The page change binds the new page's list before the base refills it.
    disconnect(pcObjects, &QTabWidget::currentChanged, this, nullptr);
    connect(pcObjects, &QTabWidget::currentChanged, this, [this] { PageChanged(); });
}

TConstraintFrame::~TConstraintFrame()
{
    for (const TPage& page : FPages)
        if (page.Grid)
            page.Grid->OnFocusedNodeChanged = nullptr;
}

void TConstraintFrame::BuildPage(int index, TTabSheet* sheet, TcxTreeList* grid)
{
    const TPageKind& kind = PageKinds[index];
    TPage& page = FPages[index];
    page.Sheet = sheet;
    page.Grid = grid;
    sheet->SetCaption(Loc(kind.Id, kind.Caption));
    sheet->setProperty("HelpContext", kind.Help);
    const QString prefix = QString::fromLatin1(kind.GridName);
    auto column = [&](const QString& caption, const char* suffix, int width) {
        return AddReadOnlyColumn(grid, caption, prefix + QString::fromLatin1(suffix), width);
    };
    if (index == piPrimary) {
        page.Name = tlObjectsName;
        page.Comment = tlObjectsComment;
        page.Name->SetCaption(Loc("sName", "Name"));
        page.Comment->SetCaption(Loc("sDescription", "Description"));
    } else {
        page.Name = column(Loc("sName", "Name"), "Name", 150);
        page.Comment = column(Loc("sDescription", "Description"), "Comment", 200);
    }
    page.Name->SetWidth(150);
    if (index == piCheck) {
        page.Source = column(Loc("sSource", "Source"), "Source", 205);
    } else {
        page.OnFields = column(Loc("sOnFields", "On Field(s)"), "OnFields", 150);
        if (index == piForeign) {
            page.RefTable = column(Loc("sForeignTable", "Foreign Table"), "RefTable", 150);
            page.RefFields = column(Loc("sForeignFields", "Foreign Field(s)"), "RefFields", 150);
        }
        page.IndexName = column(Loc("sIndexName", "Index Name"), "IndexName", 150);
        page.Sorting = column(Loc("sSorting", "Sorting"), "Sorting", 150);
    }
    PlaceCommentLast(grid, page.Comment);
    if (TdmImages* images = dmImages())
        grid->SetImages(images->ImageList);
    if (index == piPrimary)
        return;
    // The same handling as the first list: the handlers work on the bound (current) list.
    PrepareListGrid(grid);
    grid->OnFocusedNodeChanged = tlObjects->OnFocusedNodeChanged;
    grid->OnDblClick = tlObjects->OnDblClick;
    grid->OnEditing = tlObjects->OnEditing;
    grid->OnEdited = tlObjects->OnEdited;
    grid->OnColumnSizeChanged = tlObjects->OnColumnSizeChanged;
    grid->OnCustomDrawCell = tlObjects->OnCustomDrawCell;
}

void TConstraintFrame::BindCurrentPage()
{
    const TPage& page = FPages[FPage];
    tlObjects = page.Grid;
    tlObjectsName = page.Name;
    tlObjectsComment = page.Comment;
}

void TConstraintFrame::PageChanged()
{
    const int index = pcObjects->ActivePageIndex();
    if (index < 0 || index >= PageCount)
        return;
    FPage = index;
    BindCurrentPage();
    if (!FQuietPage)
        pcObjectsChange();
}

void TConstraintFrame::SetPageIndex(int index, bool quiet)
{
    if (index < 0 || index >= PageCount)
        return;
    FQuietPage = quiet;
    auto changing = std::move(pcObjects->OnPageChanging);
    if (quiet)
        pcObjects->OnPageChanging = nullptr;
    else
        pcObjects->OnPageChanging = changing;
    pcObjects->SetActivePage(FPages[index].Sheet);
    pcObjects->OnPageChanging = std::move(changing);
    FQuietPage = false;
    // Already current: nothing was signalled.
    FPage = index;
    BindCurrentPage();
}

int TConstraintFrame::GetObjectKind() const
{
    return PageKinds[FPage].Kind;
}

int TConstraintFrame::GetItemObjectType() const
{
    switch (PageType(FPage)) {
    case ibctPrimary:
        return ifobPrimary;
    case ibctForeign:
        return ifobForeign;
    case ibctCheck:
        return ifobCheck;
    default:
        return ifobUnique;
    }
}

TIFConstraintType TConstraintFrame::PageType(int page) const
{
    return page >= 0 && page < PageCount ? PageKinds[page].Type : ibctUnknown;
}

TcxTreeList* TConstraintFrame::PageGrid(int page) const
{
    return page >= 0 && page < PageCount ? FPages[page].Grid : nullptr;
}

bool TConstraintFrame::KindHasDescriptions() const
{
    return FPage != piCheck;
}

bool TConstraintFrame::IsSwitchableShortcut(TAction* action) const
{
    return action == aRecompute || IsListShortcut(action);
}

void TConstraintFrame::SetupActions()
{
    // Items of this tab keep no order of their own.
    SetupOrderActions(false, false);
}

void TConstraintFrame::BuildPopupMenu()
{
    TIFSubObjFrame::BuildPopupMenu();
    if (!aRecompute)
        return;
    QMenu* menu = PopupMenu();
    // Its own group just before Export List's.
    QList<QAction*> items = menu->actions();
    const qsizetype exportAt = items.indexOf(aExportMetadata);
    QAction* before = exportAt > 0 && items[exportAt - 1]->isSeparator() ? items[exportAt - 1] : aExportMetadata;
    menu->insertAction(before, aRecompute);
    FRecomputeGroup = menu->insertSeparator(aRecompute);
    if (menu->property("ConstraintGrids").toBool())
        return;
    menu->setProperty("ConstraintGrids", true);
    for (int i = 1; i < PageCount; ++i) {
        TcxTreeList* grid = FPages[i].Grid;
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
            PopupMenu()->popup(grid->viewport()->mapToGlobal(at));
        });
    }
    connect(menu, &QMenu::aboutToShow, this, [this] {
        if (FRecomputeGroup)
            FRecomputeGroup->setVisible(aRecompute->isVisible());
    });
}

void TConstraintFrame::LoadColumnWidths()
{
    try {
        TfmBaseChild* owner = OwnerChild();
        if (!owner || !owner->FormStorage())
            return;
        IServerKind* kind = GetServerKind();
        for (int i = 0; i < PageCount; ++i) {
            const QString key = kind ? kind->GetToolSubKey(PageKinds[i].Kind) : QString();
            const QString name =
                (key.isEmpty() ? QString::number(PageKinds[i].Kind) : key) + QStringLiteral("ColWidth");
            FPages[i].Grid->SetColumnWidthsText(owner->FormStorage()->ReadString(name, {}));
        }
    } catch (...) {
    }
}

TIFTable* TConstraintFrame::OwnerTable() const
{
    TIFDatabase* db = GetDatabase();
    return db && !OwnerName().isEmpty() ? db->FindTable(OwnerName().toUtf8(), false) : nullptr;
}

TMetaItemsCollection* TConstraintFrame::GetItemsCollection() const
{
    TIFTable* table = OwnerTable();
    return table ? table->GetConstraints() : nullptr;
}

TMetaObject* TConstraintFrame::FindItem(const QString& name)
{
    TIFTable* table = OwnerTable();
    const QString wanted = name.isEmpty() ? GetFocusedName() : name;
    if (!table || wanted.isEmpty())
        return nullptr;
    return table->GetConstraints()->FindByName(wanted.toUtf8(), PageType(FPage));
}

TIFConstraint* TConstraintFrame::FocusedConstraint()
{
    return qobject_cast<TIFConstraint*>(FindItem(GetFocusedName()));
}

void TConstraintFrame::LoadItems(bool refresh)
{
    TIFDatabase* db = GetDatabase();
    TIFTable* table = OwnerTable();
    if (!db || !table)
        return;
    const TPage& page = FPages[FPage];
    const TIFConstraintType type = PageType(FPage);
    TIFConstraints copies(nullptr);
    const QByteArray tableName = table->GetName();
    db->CollectConstraints(&copies, tableName, true, refresh, type);
    for (int32_t i = 0; i < copies.Count(); ++i) {
        TIFConstraint* constraint = copies.GetItem(i);
        if (constraint->GetConstraintType() != type)
            continue;
        TcxTreeListNode* node = AddItemNode(constraint);
        int image = nkCheck;
        if (auto* check = qobject_cast<TIFCheck*>(constraint)) {
            // One line a row: the line breaks of the source (and their indent) show as blanks.
            static const QRegularExpression lineBreak(QStringLiteral("[ \\t]*\\r?\\n\\s*"));
            node->SetTexts(page.Source->ItemIndex(),
                           check->GetCheckSource().trimmed().replace(lineBreak, QStringLiteral(" ")));
            node->SetTexts(page.Comment->ItemIndex(), QString());
        } else if (auto* key = qobject_cast<TIFKey*>(constraint)) {
            node->SetTexts(page.OnFields->ItemIndex(), key->KeyFields().join(QLatin1Char(',')));
            node->SetTexts(page.IndexName->ItemIndex(), QString::fromUtf8(key->IndexName()));
            TIFIndex* index = key->IndexName().isEmpty() ? nullptr
                                                         : db->FindTableIndex(tableName, key->IndexName(), refresh);
            node->SetTexts(page.Sorting->ItemIndex(), index ? index->GetSortOrderName() : QString());
            image = type == ibctPrimary ? nkPrimaryKey : nkUnique;
            if (auto* foreign = qobject_cast<TIFForeign*>(key)) {
                node->SetTexts(page.RefTable->ItemIndex(), QString::fromUtf8(foreign->RefTableName()));
                node->SetTexts(page.RefFields->ItemIndex(), foreign->RefFields().join(QLatin1Char(',')));
                image = nkForeignKey;
            }
        }
        node->SetImageIndex(image);
        node->SetSelectedIndex(image);
    }
}

void TConstraintFrame::UpdateActions()
{
    TIFSubObjFrame::UpdateActions();
    if (!aRecompute)
        return;
    // A table has one primary key.
    const bool canAdd = FPage != piPrimary || tlObjects->Count() == 0;
    aNew->setEnabled(canAdd);
    aNew->setVisible(canAdd);
    TIFConstraint* constraint = FocusedConstraint();
    const bool rename = constraint && !constraint->HasSystemName();
    aRename->setEnabled(rename);
    aRename->setVisible(rename);
    const bool keys = FPage != piCheck;
    aRecompute->setVisible(keys);
    aRecompute->setEnabled(keys && constraint && !constraint->IsNew());
}

void TConstraintFrame::DoRenameObject(TMetaObject* item, const QString& oldName,
                                      const QString& newName)
{
    auto* constraint = qobject_cast<TIFConstraint*>(item);
    if (constraint && constraint->HasSystemName())
        throw Exception(Loc("sSystemConstraintRename",
                            "A constraint with a server-generated name cannot be renamed"));
    TIFSubObjFrame::DoRenameObject(item, oldName, newName);
}

void TConstraintFrame::NewItem()
{
    if (NewConstraint(OwnerName(), GetDatabase(), GetObjectKind(), false))
        RefillChanged();
}

void TConstraintFrame::EditItem()
{
    EditFocusedWith([this](QString& name) {
        return EditConstraint(name, OwnerName(), GetDatabase(), false, GetObjectKind());
    });
}

void TConstraintFrame::aRecomputeExecute()
{
    if (FPage == piCheck)
        return;
    auto* key = qobject_cast<TIFKey*>(FocusedConstraint());
    if (!key || key->IsNew() || key->IndexName().isEmpty())
        return;
    try {
        RecomputeIndex(Database(), QString::fromUtf8(key->IndexName()));
    } catch (const std::exception& e) {
        ShowSubEditorDatabaseError(e, objectName());
    }
}

void TConstraintFrame::SelectConstraint(const QString& name, int objectKind)
{
    for (int i = 0; i < PageCount; ++i)
        if (PageKinds[i].ObjectKind == objectKind) {
            if (!FPages[i].Sheet->TabVisible())
                return;
            if (i != FPage)
                SetPageIndex(i);
            break;
        }
    for (int i = 0; i < tlObjects->Count(); ++i)
        if (tlObjects->Items(i)->Texts(tlObjectsName->ItemIndex()) == name) {
            tlObjects->SetFocusedNode(tlObjects->Items(i));
            tlObjects->Items(i)->SetSelected(true);
            tlObjects->Items(i)->MakeVisible();
            return;
        }
}

void CreateConstraintsTab(TConstraintFrame*& frame, QWidget* owner, TStatusBar* statusBar, bool refresh,
                          const QString& ownerName, std::function<bool()> canLeaveItem,
                          TMetaDatabase* database, QWidget* panel, int pageIndex)
{
    if (!frame) {
        frame = CreateForm<TConstraintFrame>(owner);
        // The first page is chosen before anything is loaded.
        frame->SetPageIndex(pageIndex, true);
        PrepareSubObjFrame(frame, owner, statusBar, ownerName, std::move(canLeaveItem), database, panel);
    }
    OpenSubObjFrame(frame, refresh, ownerName, database);
}

} // namespace harlock
