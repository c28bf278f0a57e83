/*
 * Shows who holds which privileges in a Firebird database and records changes in the model's grant
 * collection. The current grantee, kept as FGranteeName and FGranteeType, drives three pages:
 * object privileges in a shared frame, a grid of DDL privileges, and role membership. Binding a
 * database loads names and users, fills the pickers and chooses a grantee; later changes of
 * grantee or filter restart a short timer whose handler redraws all pages together. Edits go
 * through a grant record created on first write and end in ObjectChanged. Filling flags keep
 * programmatic list changes from being taken for user input.
 */
#include "services/GrantManagerF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBGrants.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBRefreshRunner.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBViews.h"
#include "metamodel/core/RefreshableCollection.h"
#include "metamodel/servers/NodeKinds.h"
#include "platform/Exception.h"
#include "shell/CommonFunx.h"
#include "shell/ImagesDm.h"
#include "shell/TolvBaseF.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/dnDialogs.h"
#include "subeditors/GrantsFm.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Being a QPointer, this turns null by itself when the window is destroyed, so the destructor has
// nothing to reset and Instance() cannot return a dead window.
QPointer<TfmGrantManager> gGrantManager;

// What a DDL grid action changes: the focused cell, row or column, or every cell.
enum TDDLActionScope : int {
    dasCell,
    dasRow,
    dasColumn,
    dasAll,
};

// The project collection behind a grantee kind or an object kind.
int ModelKindOf(int32_t kind)
{
    switch (kind) {
    case nkUser: return ifobUser;
    case nkEmbeddedUser: return ifobEmbeddedUser;
    case nkRole: return ifobRole;
    case nkView: return ifobView;
    case nkTrigger: return ifobTrigger;
    case nkDBTrigger: return ifobDBTrigger;
    case nkProcedure: return ifobProcedure;
    case nkTable: return ifobTable;
    case nkFunction: return ifobFunction;
    case nkException: return ifobException;
    case nkGenerator: return ifobGenerator;
    // Kinds without a project collection here, such as nkDomain or nkPackage, give -1. They occur
    // only as rows of the DDL grid, which needs no list of names.
    default: return -1;
    }
}

// Gives the plural caption for grantee kinds and DDL rows, or an empty string for a kind not
// listed. nkFunction is not listed: the object type picker brings its own caption for it, while
// "Functions" here belongs to nkUDF.
QString KindCaption(int32_t kind)
{
    switch (kind) {
    case nkUser: return Loc("sUsers", "Users");
    case nkEmbeddedUser: return Loc("sEmbeddedUsers", "Embedded Users");
    case nkRole: return Loc("sRoles", "Roles");
    case nkView: return Loc("sViews", "Views");
    case nkTrigger: return Loc("sTriggers", "Triggers");
    case nkDBTrigger: return Loc("sDBTriggers", "Database Triggers");
    case nkProcedure: return Loc("sProcs", "Procedures");
    case nkTable: return Loc("sTables", "Tables");
    case nkDomain: return Loc("sDomains", "Domains");
    case nkCollation: return Loc("sCollations", "Collations");
    case nkUDF: return Loc("sFunctions", "Functions");
    case nkException: return Loc("sExceptions", "Exceptions");
    case nkGenerator: return Loc("sGenerators", "Generators");
    case nkBlobFilter: return Loc("sBlobFilters", "BLOB Filters");
    case nkPackage: return Loc("sPackages", "Packages");
    default: return {};
    }
}

// Lists the names in collection order. A null collection gives an empty list, so callers can pass
// the result of a lookup straight in. With userObjectsOnly, system objects are left out; items
// that are not a TMetaObject carry no system mark and stay in.
QStringList CollectionNames(TRefreshableMetaCollection* collection, bool userObjectsOnly)
{
    QStringList names;
    if (!collection)
        return names;
    for (int i = 0; i < collection->Count(); ++i) {
        TMetaNamedItem* item = collection->GetItem(i);
        if (auto* object = dynamic_cast<TMetaObject*>(item); userObjectsOnly && object && object->GetSystem())
            continue;
        names << QString::fromUtf8(item->GetName());
    }
    return names;
}

// Linear search by exact, case-sensitive name; the first match wins. Returns null for a null
// collection or an unknown name, so every caller has to test the result.
TMetaNamedItem* FindNamed(TRefreshableMetaCollection* collection, const QString& name)
{
    if (collection)
        for (int i = 0; i < collection->Count(); ++i)
            if (QString::fromUtf8(collection->GetItem(i)->GetName()) == name)
                return collection->GetItem(i);
    return nullptr;
}

// Prefers the program's shared menu images and otherwise builds one list of its own on first use.
// That list is owned by the application object where there is one, so it outlives a single window;
// the QPointer lets it be built again if its owner has destroyed it.
TImageList* GridImages(QObject* owner)
{
    if (dmImages() && dmImages()->MenuImages)
        return dmImages()->MenuImages;
    static QPointer<TImageList> own;
    if (!own)
        own = CreateMenuImages(qApp ? static_cast<QObject*>(qApp) : owner);
    return own;
}

} // namespace

// The fixed rows of the DDL grid. Firebird keeps DDL privileges as grants on pseudo-objects, so
// each row pairs the kind used for the caption with the grant object type and the pseudo-object
// name. The row number in the tree is also the index here: row 1 is tables, stored under
// SQL$TABLES. FillPickers must therefore add the nodes in this order and leave none out.
const std::array<TfmGrantManager::TDDLRow, 11>& TfmGrantManager::DDLRows()
{
    static const std::array<TDDLRow, 11> rows{{
        {nkDomain, gokDomains, "SQL$DOMAINS"},
        {nkTable, gokTables, "SQL$TABLES"},
        {nkView, gokViews, "SQL$VIEWS"},
        {nkCollation, gokCollations, "SQL$COLLATIONS"},
        {nkProcedure, gokProcedures, "SQL$PROCEDURES"},
        {nkUDF, gokFunctions, "SQL$FUNCTIONS"},
        {nkException, gokExceptions, "SQL$EXCEPTIONS"},
        {nkGenerator, gokGenerators, "SQL$GENERATORS"},
        {nkBlobFilter, gokFilters, "SQL$FILTERS"},
        {nkRole, gokRoles, "SQL$ROLES"},
        {nkPackage, gokPackages, "SQL$PACKAGES"},
    }};
    return rows;
}

TfmGrantManager* TfmGrantManager::Instance() { return gGrantManager.data(); }

// Builds the window without data: the pickers and lists stay empty until DatabaseActivated fills
// them. The order matters in places, since the navigation items need both the grid's and the
// frame's actions to exist, and UpdateDDLActions touches every grid action.
TfmGrantManager::TfmGrantManager(QWidget* parent) : TfmDBDependTool(parent)
{
    setObjectName(QStringLiteral("fmGrantManager"));
    SetObjectName(Loc("sGrantManager", "Grant Manager"));
    // Registered at once, so ShowGrantManager finds this window from now on instead of creating a
    // second one.
    gGrantManager = this;

    auto* root = Unpadded(new QHBoxLayout(ClientPanel()));
    auto* splitter = new QSplitter(Qt::Horizontal, ClientPanel());
    root->addWidget(splitter);

    // The grantee side: "Privileges for" with the type picker and the grantee list.
    auto* left = new QWidget(splitter);
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(2, 2, 2, 2);
    leftBox->addWidget(new QLabel(Loc("sPrivilegesFor", "Privileges for"), left));
    cbGranteeType = Named("cbGranteeType", new QComboBox(left));
    leftBox->addWidget(cbGranteeType);
    tlGrantees = new TcxTreeList(left, QStringLiteral("tlGrantees"));
    tlGrantees->CreateColumn(Loc("sObject", "Object"), QStringLiteral("tlcGranteeName"));
    tlGrantees->SetShowHeader(false);
    tlGrantees->setRootIsDecorated(false);
    leftBox->addWidget(tlGrantees);
    auto* legend = Named("paLegend", new QWidget(left));
    auto* legendBox = new QGridLayout(legend);
    legendBox->setContentsMargins(0, 4, 0, 0);
    legendBox->addWidget(new QLabel(Loc("sLegend", "Legend"), legend), 0, 0, 1, 2);
    // The legend draws the same image numbers as the grids, so the pictures explained here are the
    // ones shown in the cells.
    const struct {
        int Image;
        const char* Id;
        const char* Text;
    } legendRows[] = {{TGrantsFrame::ImageNotGranted, "sRevokedNotSet", "Revoked (not set)"},
                      {TGrantsFrame::ImageGranted, "sGranted", "Granted"},
                      {TGrantsFrame::ImageGrantOption, "sGrantedWithGO", "Granted with grant option"},
                      {TGrantsFrame::ImageColumnMark, "sHasColumnGrants", "Has grants for columns"}};
    // Grid row 0 holds the legend's title across both columns, so the pictures start at row 1.
    int legendRow = 1;
    for (const auto& row : legendRows) {
        auto* picture = new QLabel(legend);
        picture->setPixmap(GridImages(this)->Pixmap(row.Image));
        legendBox->addWidget(picture, legendRow, 0);
        legendBox->addWidget(new QLabel(Loc(row.Id, row.Text), legend), legendRow++, 1);
    }
    legendBox->setColumnStretch(1, 1);
    leftBox->addWidget(legend);

    pcGrants = new TPageControl(splitter, QStringLiteral("pcGrants"));
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 580});

    // "Object Grants": the filter bar above the privileges frame.
    tsObjects = pcGrants->AddPage(QStringLiteral("tsObjects"), Loc("sObjectGrants", "Object Grants"));
    auto* objectsBox = Unpadded(new QVBoxLayout(tsObjects));
    auto* filterBar = new QWidget(tsObjects);
    auto* filterBox = new QHBoxLayout(filterBar);
    filterBox->setContentsMargins(2, 2, 2, 2);
    cbObjectType = Named("cbObjectType", new QComboBox(filterBar));
    filterBox->addWidget(cbObjectType);
    filterBox->addWidget(new QLabel(Loc("sFilter", "Filter"), filterBar));
    edFilter = Named("edFilter", new QLineEdit(filterBar));
    filterBox->addWidget(edFilter, 1);
    cbGrantedOnly =
        Named("cbGrantedOnly", new QCheckBox(Loc("sGrantedOnly", "&Granted only"), filterBar));
    filterBox->addWidget(cbGrantedOnly);
    objectsBox->addWidget(filterBar);
    frGrants = Named("frGrants", new TGrantsFrame(tsObjects));
    objectsBox->addWidget(frGrants, 1);

    // "DDL Grants".
    tsDDL = pcGrants->AddPage(QStringLiteral("tsDDL"), Loc("sDDLGrants", "DDL Grants"));
    auto* ddlBox = Unpadded(new QVBoxLayout(tsDDL));
    tlDDL = new TcxTreeList(tsDDL, QStringLiteral("tlDDL"));
    // Tree column 0 is the caption; columns 1 to 3 are the privileges, which the rest of the code
    // counts from 0 to 2 to index DDLPrivileges. A change in the order of these columns has to be
    // matched there.
    tlDDL->CreateColumn(Loc("sObjectType", "Object Type"), QStringLiteral("tlcDDLObjectType"))->SetWidth(180);
    tlDDL->CreateColumn(Loc("sCreate", "Create"), QStringLiteral("tlcDDLCreate"))->SetWidth(80);
    tlDDL->CreateColumn(Loc("sAlter", "Alter"), QStringLiteral("tlcDDLAlter"))->SetWidth(80);
    tlDDL->CreateColumn(Loc("sDrop", "Drop"), QStringLiteral("tlcDDLDrop"))->SetWidth(80);
    tlDDL->setRootIsDecorated(false);
    // Cells are selected one by one instead of whole rows, because the cell actions and the Space
    // key work on the current column.
    tlDDL->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Routes the tree's key presses through eventFilter, where Space toggles the focused cell.
    tlDDL->installEventFilter(this);
    ddlBox->addWidget(tlDDL);

    // "Roles".
    tsRoles = pcGrants->AddPage(QStringLiteral("tsRoles"), Loc("sRolesPage", "Roles"));
    auto* rolesBox = new QVBoxLayout(tsRoles);
    dlRoles = new TExtraDualList(tsRoles, QStringLiteral("dlRoles"));
    dlRoles->SetLeftCaption(Loc("sAvailableRoles", "Available Roles"));
    dlRoles->SetRightCaption(Loc("sSelectedRoles", "Selected Roles"));
    dlRoles->SetBtnOptions(TExtraDualList::boText);
    dlRoles->SetButtonCaptions({Loc("sAddAll", "Add all"), Loc("sAddSelected", "Add selected"),
                                Loc("sRemoveSelected", "Remove selected"), Loc("sRemoveAll", "Remove all")});
    dlRoles->SetBtnsWidth(112);
    rolesBox->addWidget(dlRoles);
    // FillRoles adds items to this list as well; the flag keeps that filling from being written
    // back to the roles as a membership change.
    dlRoles->OnAddItemEx = [this](TExtraDualList*, QString& text, bool& accept) {
        if (!FFillingRoles)
            RoleMembershipChanged(text, true);
        accept = true;
    };
    dlRoles->OnRemoveItem = [this](TExtraDualList*, QString& text, bool& accept, int&) {
        if (!FFillingRoles)
            RoleMembershipChanged(text, false);
        accept = true;
    };

    RefreshTimer = Named("RefreshTimer", new QTimer(this));
    // Single shot, and RestartTimer starts the countdown anew each time. Several letters typed
    // quickly into the filter therefore cause one refill after the last of them, not one per
    // letter.
    RefreshTimer->setSingleShot(true);
    RefreshTimer->setInterval(RefreshInterval);
    connect(RefreshTimer, &QTimer::timeout, this, &TfmGrantManager::RefreshTimerTimer);

    // The DDL grid's actions.
    auto add = [this](TAction*& action, const char* name, const char* caption, int target, int scope) {
        action = ObjectActions()->Add(QString::fromLatin1(name), Loc(name, caption));
        action->SetCategory(QStringLiteral("Grants"));
        action->OnExecute = [this, target, scope](TAction*) {
            TcxTreeListNode* node = tlDDL->FocusedNode();
            const int row = node ? node->Index() : -1;
            // Turns the tree column into a privilege index: with Alter focused the tree column is
            // 2 and the index 1. On the caption column the result is -1, which the cell and column
            // scopes reject, while the row scope needs only a row.
            const int column = tlDDL->currentColumn() - 1;
            const int last = int(DDLRows().size()) - 1;
            switch (scope) {
            case dasCell:
                if (row >= 0 && column >= 0)
                    ApplyDDL(row, row, column, column, target);
                break;
            case dasRow:
                if (row >= 0)
                    ApplyDDL(row, row, 0, 2, target);
                break;
            case dasColumn:
                if (column >= 0)
                    ApplyDDL(0, last, column, column, target);
                break;
            default:
                ApplyDDL(0, last, 0, 2, target);
            }
            // After the change other moves are possible, for example Revoke where only Grant was,
            // so the enabled states are worked out again even if no cell changed.
            UpdateDDLActions();
        };
    };
    add(aGrant, "aGrant", "Grant", pstGranted, dasCell);
    add(aRevoke, "aRevoke", "Revoke", pstNotGranted, dasCell);
    add(aGrantWithGO, "aGrantWithGO", "Grant with Grant Option", pstWithGrantOption, dasCell);
    add(aGrantAll, "aGrantAll", "Grant All", pstGranted, dasRow);
    add(aRevokeAll, "aRevokeAll", "Revoke All", pstNotGranted, dasRow);
    add(aGrantAllWGO, "aGrantAllWGO", "Grant All with Grant Option ", pstWithGrantOption, dasRow);
    add(aGrantOnAll, "aGrantOnAll", "Grant on All", pstGranted, dasColumn);
    add(aRevokeOnAll, "aRevokeOnAll", "Revoke on All", pstNotGranted, dasColumn);
    add(aGrantOnAllWGO, "aGrantOnAllWGO", "Grant on All with Grant Option", pstWithGrantOption, dasColumn);
    add(aGrantAllOnAll, "aGrantAllOnAll", "Grant All on All", pstGranted, dasAll);
    add(aRevokeAllOnAll, "aRevokeAllOnAll", "Revoke All on All", pstNotGranted, dasAll);
    // The grant items run the frame's actions on "Object Grants" and the grid's on "DDL Grants".
    const std::array<TAction*, 11> ddlActions = GrantActions();
    const std::array<TAction*, 11> frameActions = frGrants->GrantActions();
    std::vector<TNavBarItem*> items;
    for (TAction* action : ddlActions) {
        // The item is named after the action without its leading letter: aGrantAll gives
        // nbiGrantAll.
        TNavBarItem* item = NavBar()->AddItem(QStringLiteral("nbi") + action->objectName().mid(1), action->Caption());
        ToolsGroup()->AddLink(item);
        items.push_back(item);
    }
    // Points the shared navigation items at the action set of the active page. The items and both
    // arrays are captured by copy, because OnChange calls this after the constructor's locals are
    // gone. On the roles page it returns early and the items keep the actions they had.
    auto link = [this, items, ddlActions, frameActions] {
        if (pcGrants->ActivePage() == tsRoles)
            return;
        const bool ddl = pcGrants->ActivePage() == tsDDL;
        for (size_t i = 0; i < items.size(); ++i)
            SetNavBarItemAction(items[i], ddl ? ddlActions[i] : frameActions[i]);
    };
    // Run once by hand, since no page change has happened yet and the items would otherwise have
    // no action.
    link();
    pcGrants->OnChange = [link](TPageControl*) { link(); };
    UpdateDDLActions();

    tlDDL->OnCustomDrawCell = [this](TcxTreeList* list, QPainter* painter, TcxTreeListCustomDrawInfo& info) {
        // The caption column is left to the tree's normal painting; the privilege cells are
        // painted here, as their value is an image number and not a text to show.
        if (!info.Node || !info.Column || info.Column->ItemIndex() == 0)
            return;
        const QRect r = info.Bounds;
        // Only the current column of a selected row is highlighted, so the user sees which single
        // cell Space or a cell action will change.
        const bool focusedCell = info.Selected && list->currentColumn() == info.Column->ItemIndex();
        painter->fillRect(r, focusedCell ? list->palette().color(QPalette::Highlight)
                                         : list->palette().color(QPalette::Base));
        TImageList* images = GridImages(this);
        images->Draw(*painter, r.left() + (r.width() - images->Width()) / 2,
                     r.top() + (r.height() - images->Height()) / 2,
                     info.Node->Values(info.Column->ItemIndex()).toInt());
        info.Done = true;
    };
    tlDDL->OnDblClick = [this](TcxTreeList*, const TcxTreeListHitTest& hit) {
        if (hit.Node && hit.Column && hit.Column->ItemIndex() > 0) {
            // The focus is moved first because the toggle works on the focused cell, not on the
            // place that was hit.
            FocusDDLCell(hit.Node->Index(), hit.Column->ItemIndex() - 1);
            ToggleFocusedDDLCell();
        }
    };
    connect(tlDDL, &QTreeWidget::currentItemChanged, this, [this] { UpdateDDLActions(); });

    // A new grantee kind brings a new list. The empty name matches no usual entry, so
    // ChooseGrantee falls back to the first grantee and starts the delayed refresh.
    connect(cbGranteeType, &QComboBox::currentIndexChanged, this, [this](int) {
        if (FFillingPickers)
            return;
        FillGrantees();
        ChooseGrantee({});
        tsRoles->SetTabVisible(GranteeKind() == nkUser || GranteeKind() == nkEmbeddedUser);
    });
    connect(tlGrantees, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Clearing and refilling the list also moves the current item; without the flag those
        // moves would overwrite the grantee that is to be chosen again afterwards. A null item
        // means the list has no current entry, and the grantee is kept.
        if (FFillingGrantees || !item)
            return;
        FGranteeName = item->text(0);
        FGranteeType = TGrantsFrame::GetGranteeType(GranteeKind());
        RestartTimer(true);
    });
    connect(cbObjectType, &QComboBox::currentIndexChanged, this, [this](int) {
        if (FFillingPickers)
            return;
        FObjectFilter = cbObjectType->currentData().toInt();
        RestartTimer(true);
    });
    connect(edFilter, &QLineEdit::textChanged, this, [this] { RestartTimer(true); });
    connect(cbGrantedOnly, &QCheckBox::toggled, this, [this] { RestartTimer(true); });
    AnswerFrame();
}

TfmGrantManager::~TfmGrantManager() = default;

bool TfmGrantManager::Firebird3() const
{
    TIFDatabase* source = GetSourceDatabase();
    return source && source->IsFirebird3Capable();
}

// Gives null when the tool has no collection or one of another type, so callers test it before
// use.
TIBGrants* TfmGrantManager::Grants() const { return qobject_cast<TIBGrants*>(GetToolCollection()); }

// The lookup for reading: it never creates a record, so merely looking at a grantee without grants
// leaves the collection as it is. Null means either no grantee or no grants yet, and readers show
// both as not granted.
TIBGrant* TfmGrantManager::CurrentGrant() const
{
    TIBGrants* grants = Grants();
    if (!grants || FGranteeName.isEmpty() || FGranteeType == gkNone)
        return nullptr;
    return grants->FindGrant(FGranteeName.toUtf8(), FGranteeType);
}

// The lookup for writing: the grantee's record is created when missing. It still gives null
// without a collection or a grantee, and setters then do nothing.
TIBGrant* TfmGrantManager::FindOrAddGrant()
{
    TIBGrants* grants = Grants();
    if (!grants || FGranteeName.isEmpty() || FGranteeType == gkNone)
        return nullptr;
    return grants->FindOrAddGrant(FGranteeName.toUtf8(), FGranteeType);
}

// Connects the privileges frame to this window. The frame keeps no data source of its own here: it
// asks through these callbacks for objects, columns and states, and hands edits back. All of them
// read the current grantee at the time of the call, so changing the grantee needs a refresh but no
// new connection.
void TfmGrantManager::AnswerFrame()
{
    frGrants->OnFill = [this](TGrantsFrame* frame) { FillObjects(frame); };
    frGrants->OnQuery = [this](TGrantsFrame*, const QString&, int question, int) {
        switch (question) {
        case gqEditable: return !FGranteeName.isEmpty() && FGranteeType != gkNone;
        // The user SYSDBA is answered as owner, whatever the letter case of the name.
        case gqOwner: return FGranteeType == gkUser && FGranteeName.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0;
        case gqGrantOption: return MayGrantOption();
        default: return false;
        }
    };
    frGrants->OnIsPrivilegeApplicable = [](TGrantsFrame*, int privilege, int kind) {
        return IsPrivilegeApplicable(privilege, kind);
    };
    frGrants->OnGetPrivileges = [this](TGrantsFrame*, const QString& name, int& flags,
                                       std::optional<TIBPrivilegeRecord>& record, int kind, const QString& column) {
        TIBGrant* grant = CurrentGrant();
        if (!grant)
            return;
        // Columns exist only on tables and views, which share the relation type, so a column name
        // settles the type without looking at kind.
        const int grantKind = column.isEmpty() ? TGrantsFrame::GetGrantObjectType(kind) : gokRelation;
        // Flags for column grants are asked for only when the row is the table or view itself. For
        // a column row, or for a procedure, flags keeps the value the frame passed in.
        if (grantKind == gokRelation && column.isEmpty())
            flags = grant->GetColumnPrivileges(name);
        const TIBPrivilegeRecord states = grant->GetObjectPrivileges(name, column, grantKind);
        // A record with nothing set is not handed over, so the frame can tell an object without
        // privileges from one that has some.
        if (states != TIBPrivilegeRecord{})
            record = states;
    };
    // Columns are read from the project's table or view found by name. Other kinds, an unknown
    // name or an object without fields add nothing to the list.
    frGrants->OnGetColumns = [this](TGrantsFrame*, const QString& name, QStringList& columns, int kind) {
        auto* project = TfmDBDependTool::Project();
        if (!project || (kind != nkTable && kind != nkView))
            return;
        TIFFields* fields = nullptr;
        if (TMetaNamedItem* item =
                FindNamed(project->GetObjectCollection(kind == nkTable ? ifobTable : ifobView), name)) {
            if (auto* table = qobject_cast<TIFTable*>(item))
                fields = table->GetFields();
            else if (auto* view = qobject_cast<TIFView*>(item))
                fields = view->GetFields();
        }
        if (fields)
            for (int i = 0; i < fields->Count(); ++i)
                columns << QString::fromUtf8(fields->GetItem(i)->GetName());
    };
    frGrants->OnCanShowColumns = [this](TGrantsFrame* frame, int kind, QString& caption) {
        if ((kind != nkTable && kind != nkView) || FGranteeName.isEmpty())
            return false;
        QString text = Loc("sColPrivsCapt", "Column permissions of '%s' on '%s'");
        // The translated text has two %s marks, which become numbered ones: the first turns into
        // %1 for the grantee, the remaining one into %2 for the object. "of '%s' on '%s'" thus
        // becomes "of '%1' on '%2'".
        const int first = text.indexOf(QLatin1String("%s"));
        if (first >= 0)
            text.replace(first, 2, QStringLiteral("%1"));
        text.replace(QLatin1String("%s"), QStringLiteral("%2"));
        // Both names go into one arg call, which replaces the marks in a single pass. With two
        // chained calls, a grantee name containing %2 would have been expanded by the second.
        caption = QLatin1Char(' ') + text.arg(FGranteeName, frame->CurrentName());
        return true;
    };
    frGrants->OnSetPrivilege = [this](TGrantsFrame*, const QString& name, int state, int privilege, int kind,
                                      const QString& column) {
        // The record is created only now, when there is something to store. The state goes in
        // under the same object type that OnGetPrivileges reads with, otherwise the next refresh
        // would not find it.
        if (TIBGrant* grant = FindOrAddGrant())
            grant->SetObjectPrivilege(name, column, uint8_t(state), privilege,
                                      column.isEmpty() ? TGrantsFrame::GetGrantObjectType(kind) : gokRelation);
    };
    frGrants->OnSetPrivileges = [this](TGrantsFrame*, const QString& name, const TIBPrivilegeRecord& record,
                                       int kind, const QString& column) {
        if (TIBGrant* grant = FindOrAddGrant())
            grant->SetObjectPrivileges(name, column, record,
                                       column.isEmpty() ? TGrantsFrame::GetGrantObjectType(kind) : gokRelation);
    };
    frGrants->OnChanged = [this](TcxTreeList*) { ObjectChanged(); };
}

// ---------------------------------------------------------------- loading

void TfmGrantManager::LoadExtraObjects()
{
    auto* project = TfmDBDependTool::Project();
    TIFDatabase* source = GetSourceDatabase();
    if (!project || !source || !source->GetConnected())
        return;
    // Each kind is one bit of the load masks; kind 3, for example, gives 8.
    auto bit = [](int kind) { return 1u << kind; };
    // Tables, views and roles are loaded in full because the window looks inside them, for fields
    // and role members. The other kinds are only listed, so their names are enough, which keeps
    // the load short on large databases.
    const uint32_t full = bit(ifobTable) | bit(ifobView) | bit(ifobRole);
    uint32_t names = bit(ifobProcedure) | bit(ifobTrigger) | bit(ifobGenerator) | bit(ifobException);
    if (source->IsFirebird21Capable())
        names |= bit(ifobDBTrigger);
    if (source->IsFirebird3Capable())
        names |= bit(ifobFunction);
    QStringList users;
    QString error;
    const auto reader = UserReader;
    // Refresh reads what was created elsewhere, also where the explorer holds older lists.
    const int mode = IsRefreshing() ? TMetaProject::LoadFromServer : 0;
    // The task writes to the locals users and error by reference, so the call has to return only
    // after the task has ended. The fields of the window are left alone until then.
    const bool done = RunProjectLoad([project, full, names, mode, source, reader, &users, &error] {
        project->LoadObjects(full, names, mode);
        // Checked between the two steps so that a cancel during the object load does not have to
        // wait for the user list as well.
        if (RefreshCancelRequested())
            return;
        // The users come from the server; their failure is shown after the refresh.
        try {
            if (reader)
                users = reader(source);
            else
                source->FillHostUsers(users, true);
        } catch (const std::exception& e) {
            // The failure is kept as text instead of leaving the task: the objects already read
            // stay usable, and only the user list remains empty or partial.
            error = QString::fromUtf8(e.what());
        }
    });
    // Done before the cancel check, so that marks left by a partly finished load are dropped too.
    project->ClearModifications(false);
    if (!done)
        return;
    FUsers = users;
    // Only stored here; RefreshTimerTimer shows it once the lists have been filled.
    if (!error.isEmpty())
        FPendingError = Loc("sRefreshUsersFail", "Can't relieve user list from the server.") + QLatin1Char('\n') + error;
}

// Rebuilds the window for the bound database. The order is fixed: the load provides users and
// collections, FillPickers settles the grantee kind, FillGrantees lists that kind, and
// ChooseGrantee needs the finished list.
void TfmGrantManager::DatabaseActivated()
{
    TfmDBDependTool::DatabaseActivated();
    frGrants->SetDatabase(Project());
    // Kept as a copy because ChooseGrantee overwrites the field. It lets the same grantee be
    // chosen again if the new list still has it.
    const QString previous = FGranteeName;
    // After a cancelled load the window shows what was read so far.
    if (!LoadCancelled())
        LoadExtraObjects();
    FillPickers();
    FillGrantees();
    ChooseGrantee(previous);
    tsDDL->SetTabVisible(Firebird3());
    tsRoles->SetTabVisible(GranteeKind() == nkUser || GranteeKind() == nkEmbeddedUser);
    FFullRefill = true;
    // Called directly, so the window is filled on return. The handler stops the timer first, which
    // drops the delayed refresh that ChooseGrantee may have just started.
    RefreshTimerTimer();
}

void TfmGrantManager::RefreshObjects()
{
    TfmDBDependTool::RefreshObjects();
    if (auto* project = TfmDBDependTool::Project())
        if (TRefreshableMetaCollection* roles = project->GetObjectCollection(ifobRole)) {
            // FillRoles takes the membership from the role objects, so they are read again before
            // the pages are redrawn.
            roles->Refresh();
            project->ClearModifications(false);
        }
    const QString previous = FGranteeName;
    // Sets the grantee fields again from the list on screen; if the name is no longer in it, the
    // first entry takes its place.
    ChooseGrantee(previous);
    FFullRefill = true;
    RefreshTimerTimer();
}

// ---------------------------------------------------------------- pickers and grantees

QList<int32_t> TfmGrantManager::GranteeKinds() const
{
    QList<int32_t> kinds;
    for (int i = 0; i < cbGranteeType->count(); ++i)
        kinds << cbGranteeType->itemData(i).toInt();
    return kinds;
}

// An empty picker has no data and gives 0, which is what FillPickers sees as the old kind on its
// first run.
int32_t TfmGrantManager::GranteeKind() const { return cbGranteeType->currentData().toInt(); }

// Works through the picker, so its change handler refills the grantees. A kind the picker does not
// offer, such as nkUser on an embedded host, is ignored.
void TfmGrantManager::SetGranteeKind(int32_t kind)
{
    const int index = cbGranteeType->findData(kind);
    if (index >= 0)
        cbGranteeType->setCurrentIndex(index);
}

QStringList TfmGrantManager::ObjectTypeCaptions() const
{
    QStringList captions;
    for (int i = 0; i < cbObjectType->count(); ++i)
        captions << cbObjectType->itemText(i);
    return captions;
}

// Fills both pickers and the DDL rows to suit the server, keeping earlier choices where they are
// still offered.
void TfmGrantManager::FillPickers()
{
    // Clearing a combo box and adding to it change its current index; the flag keeps the handlers
    // from refilling the grantees or restarting the timer on half-filled lists.
    FFillingPickers = true;
    // Read before the picker is cleared, since its current entry is the only place where the kind
    // is kept.
    const int32_t oldKind = GranteeKind();
    cbObjectType->clear();
    cbObjectType->addItem(Loc("sAllObjects", "All objects"), 0);
    QList<QPair<int32_t, QString>> types{{nkTable, Loc("sTables", "Tables")},
                                         {nkView, Loc("sViews", "Views")},
                                         {nkProcedure, Loc("sProcs", "Procedures")}};
    if (Firebird3())
        types += {{nkFunction, Loc("sSQLFunctions", "SQL functions")},
                  {nkException, Loc("sExceptions", "Exceptions")},
                  {nkGenerator, Loc("sGenerators", "Generators")}};
    // The entries carry the group of the kind, the value that FillObjects compares; 0 stands for
    // all objects.
    for (const auto& [kind, caption] : types)
        cbObjectType->addItem(caption, GetObjectKindGroup(kind));
    const int filterIndex = cbObjectType->findData(FObjectFilter);
    cbObjectType->setCurrentIndex(filterIndex >= 0 ? filterIndex : 0);
    // Read back from the picker, so that a group the new server does not offer falls back to all
    // objects instead of going on filtering unseen.
    FObjectFilter = cbObjectType->currentData().toInt();

    cbGranteeType->clear();
    TIFDatabase* source = GetSourceDatabase();
    QList<int32_t> kinds;
    TIFHost* host = source ? source->GetRegisteredHost() : nullptr;
    // On an embedded host users are not offered as grantees, so the list begins with roles.
    if (!host || !host->IsEmbedded())
        kinds << nkUser;
    kinds << nkRole << nkView << nkTrigger;
    if (source && source->IsFirebird21Capable())
        kinds << nkDBTrigger;
    kinds << nkProcedure;
    for (int32_t kind : kinds)
        cbGranteeType->addItem(KindCaption(kind), kind);
    const int kindIndex = cbGranteeType->findData(oldKind);
    cbGranteeType->setCurrentIndex(kindIndex >= 0 ? kindIndex : 0);

    // The DDL rows.
    tlDDL->BeginUpdate();
    tlDDL->Clear();
    // Servers before Firebird 3 get no rows at all. The loops over the grid then run zero times,
    // and the cell functions meet a null node and do nothing.
    if (Firebird3())
        for (const TDDLRow& row : DDLRows()) {
            TcxTreeListNode* node = tlDDL->Add();
            node->SetValues(0, KindCaption(row.Kind));
            // The cells hold image numbers, not states; these first values are replaced by
            // FillDDLStates once a grantee is known.
            for (int c = 1; c <= 3; ++c)
                node->SetValues(c, TGrantsFrame::PrivilegeToImage(pstNotGranted));
        }
    tlDDL->EndUpdate();
    FFillingPickers = false;
}

QStringList TfmGrantManager::GranteeNames() const
{
    QStringList names;
    for (int i = 0; i < tlGrantees->Count(); ++i)
        names << tlGrantees->Items(i)->Texts(0);
    return names;
}

// Users come from the list read from the server, the other kinds from the project's collections.
// Choosing an entry is left to ChooseGrantee, which callers run next, because refilling leaves the
// grantee fields untouched.
void TfmGrantManager::FillGrantees()
{
    FFillingGrantees = true;
    tlGrantees->BeginUpdate();
    tlGrantees->Clear();
    const int32_t kind = GranteeKind();
    QStringList names;
    if (kind == nkUser)
        names = FUsers;
    else if (auto* project = TfmDBDependTool::Project())
        names = CollectionNames(project->GetObjectCollection(ModelKindOf(kind)), kind != nkRole);
    for (const QString& name : names) {
        TcxTreeListNode* node = tlGrantees->Add();
        node->SetValues(0, name);
        node->SetImageIndex(kind);
    }
    tlGrantees->EndUpdate();
    FFillingGrantees = false;
}

// Selects the named grantee, or the first one when the name is empty or gone, and sets the two
// grantee fields. An empty list leaves no grantee: the name is cleared and the type becomes
// gkNone, which the grant lookups turn into null.
void TfmGrantManager::ChooseGrantee(const QString& name)
{
    TcxTreeListNode* chosen = nullptr;
    for (int i = 0; i < tlGrantees->Count() && !chosen; ++i)
        if (tlGrantees->Items(i)->Texts(0) == name)
            chosen = tlGrantees->Items(i);
    if (!chosen && tlGrantees->Count() > 0)
        chosen = tlGrantees->Items(0);
    // The change handler stays silent while the focus moves, so the fields are set right here.
    // That also covers the case where the focused entry stays the same and no signal would come.
    FFillingGrantees = true;
    if (chosen) {
        tlGrantees->SetFocusedNode(chosen);
        chosen->SetSelected(true);
        FGranteeName = chosen->Texts(0);
        FGranteeType = TGrantsFrame::GetGranteeType(GranteeKind());
    } else {
        FGranteeName.clear();
        FGranteeType = gkNone;
    }
    FFillingGrantees = false;
    // During a refresh no timer is started, as the refresh fills the pages itself.
    if (!IsRefreshing())
        RestartTimer(true);
}

// ---------------------------------------------------------------- refreshing

void TfmGrantManager::SetObjectFilter(int32_t group)
{
    FObjectFilter = group;
    const int index = cbObjectType->findData(group);
    if (index >= 0)
        cbObjectType->setCurrentIndex(index);
}

void TfmGrantManager::SetFilterText(const QString& text) { edFilter->setText(text); }

// A request for a full refill is kept until the timer fires: a later call with false only restarts
// the countdown and does not take it back.
void TfmGrantManager::RestartTimer(bool fullRefill)
{
    if (fullRefill)
        FFullRefill = true;
    RefreshTimer->start();
}

bool TfmGrantManager::RefreshPending() const { return RefreshTimer->isActive(); }

// Redraws all pages for the current grantee and filters. It runs from the timer and by direct
// call; stopping the timer first prevents a second run for changes already covered.
void TfmGrantManager::RefreshTimerTimer()
{
    RefreshTimer->stop();
    frGrants->SetNameFilter(edFilter->text().trimmed());
    frGrants->SetHideEmpty(cbGrantedOnly->isChecked());
    // With only granted objects shown, the set of rows depends on the grantee's privileges, so new
    // states alone would not do and the list has to be rebuilt.
    if (FFullRefill || cbGrantedOnly->isChecked())
        frGrants->Refresh();
    else
        frGrants->RefreshPrivileges();
    FFullRefill = false;
    FillDDLStates();
    FillRoles();
    if (!FPendingError.isEmpty()) {
        const QString text = FPendingError;
        // Cleared before it is shown: a message box runs its own event loop, in which the timer
        // may fire again, and the same error would then come up twice.
        FPendingError.clear();
        if (OnShowError)
            OnShowError(text);
        else
            ErrorMessage(text);
    }
}

// Gives the frame the user objects of each kind that passes the type filter; system objects are
// left out. The name filter and the granted-only option were handed to the frame before and are
// not looked at here.
void TfmGrantManager::FillObjects(TGrantsFrame* frame)
{
    auto* project = TfmDBDependTool::Project();
    if (!project)
        return;
    QList<int32_t> kinds{nkTable, nkView, nkProcedure};
    if (Firebird3())
        kinds << nkFunction << nkException << nkGenerator;
    for (int32_t kind : kinds) {
        if (FObjectFilter != 0 && GetObjectKindGroup(kind) != FObjectFilter)
            continue;
        for (const QString& name : CollectionNames(project->GetObjectCollection(ModelKindOf(kind)), true))
            frame->AddObject(name, {}, kind);
    }
}

// ---------------------------------------------------------------- DDL grid

bool TfmGrantManager::DDLPageVisible() const { return tsDDL->TabVisible(); }
bool TfmGrantManager::RolesPageVisible() const { return tsRoles->TabVisible(); }

// Reads the state back from the image number in the cell; privilege column 0 is tree column 1. A
// row that does not exist counts as not granted.
int TfmGrantManager::DDLState(int row, int column) const
{
    TcxTreeListNode* node = tlDDL->Items(row);
    return node ? TGrantsFrame::ImageToPrivilege(node->Values(column + 1).toInt()) : pstNotGranted;
}

// Copies the grantee's DDL states into the grid. Without a grant record every cell shows not
// granted. The flag makes SetDDLState refuse changes while this runs.
void TfmGrantManager::FillDDLStates()
{
    FFillingDDL = true;
    TIBGrant* grant = CurrentGrant();
    for (int r = 0; r < tlDDL->Count(); ++r) {
        // The tree row is used directly as an index into DDLRows, which relies on FillPickers
        // having added the rows in the same order.
        const TDDLRow& row = DDLRows()[size_t(r)];
        for (int c = 0; c < 3; ++c) {
            const int state = grant ? grant->GetPrivilegeState(QString::fromLatin1(row.PseudoObject), {},
                                                               DDLPrivileges[c], row.ObjectType)
                                    : uint8_t(pstNotGranted);
            tlDDL->Items(r)->SetValues(c + 1, TGrantsFrame::PrivilegeToImage(state));
        }
    }
    FFillingDDL = false;
    tlDDL->viewport()->update();
    UpdateDDLActions();
}

void TfmGrantManager::FocusDDLCell(int row, int column)
{
    if (TcxTreeListNode* node = tlDDL->Items(row))
        tlDDL->setCurrentItem(node, column + 1);
}

// Changes one cell: first the grant record, then the picture, then the notice that the object was
// modified. It leaves without a change if the row is missing, the grid is being filled, the
// privilege does not apply to that object type or there is no grantee.
void TfmGrantManager::SetDDLState(int row, int column, int state)
{
    TcxTreeListNode* node = tlDDL->Items(row);
    if (!node || FFillingDDL)
        return;
    const TDDLRow& ddl = DDLRows()[size_t(row)];
    const int privilege = DDLPrivileges[column];
    if (!IsPrivilegeApplicable(privilege, ddl.ObjectType))
        return;
    // Asked for after the applicability test, so a refused change does not leave an empty grant
    // record behind.
    TIBGrant* grant = FindOrAddGrant();
    if (!grant)
        return;
    grant->SetObjectPrivilege(QString::fromLatin1(ddl.PseudoObject), {}, uint8_t(state), privilege,
                              ddl.ObjectType);
    node->SetValues(column + 1, TGrantsFrame::PrivilegeToImage(state));
    tlDDL->viewport()->update();
    ObjectChanged();
}

// Applies a state to a block of cells, both ends included; Grant on All for Alter is rows 0 to 10
// with column 1. A request for the grant option is dropped as a whole when the grantee may not
// have it.
void TfmGrantManager::ApplyDDL(int firstRow, int lastRow, int firstColumn, int lastColumn, int state)
{
    if (state == pstWithGrantOption && !MayGrantOption())
        return;
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = firstColumn; c <= lastColumn; ++c)
            if (DDLState(r, c) != state)
                SetDDLState(r, c, state);
}

// Switches between not granted and granted. A cell with grant option counts as granted and so goes
// to not granted; the grant option itself can be set only through the actions.
void TfmGrantManager::ToggleFocusedDDLCell()
{
    TcxTreeListNode* node = tlDDL->FocusedNode();
    const int column = tlDDL->currentColumn() - 1;
    if (!node || column < 0 || column > 2 || FGranteeName.isEmpty())
        return;
    SetDDLState(node->Index(), column,
                DDLState(node->Index(), column) == pstNotGranted ? pstGranted : pstNotGranted);
    UpdateDDLActions();
}

// Enables an action only if it would change at least one cell in its scope. Runs after edits,
// refills and focus moves, and needs all action fields to be set.
void TfmGrantManager::UpdateDDLActions()
{
    const bool bound = GetDatabase() != nullptr && !FGranteeName.isEmpty();
    TcxTreeListNode* node = tlDDL->FocusedNode();
    const int row = node ? node->Index() : -1;
    const int column = tlDDL->currentColumn() - 1;
    struct TMoves {
        bool Grant = false, GrantOption = false, Revoke = false;
    };
    auto moves = [this](int r, int c) {
        TMoves m;
        const int state = DDLState(r, c);
        // A cell with grant option can still be set to a plain grant, so Grant is offered for it,
        // while a cell that is already plainly granted offers only the grant option and Revoke.
        m.Grant = state != pstGranted;
        m.GrantOption = state != pstWithGrantOption && MayGrantOption();
        m.Revoke = state != pstNotGranted;
        return m;
    };
    auto unite = [&](int r0, int r1, int c0, int c1) {
        TMoves all;
        // A start of -1 marks a missing focus and gives no moves, so the actions of that scope are
        // switched off.
        if (r0 < 0 || c0 < 0)
            return all;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const TMoves m = moves(r, c);
                all.Grant |= m.Grant;
                all.GrantOption |= m.GrantOption;
                all.Revoke |= m.Revoke;
            }
        return all;
    };
    const int last = tlDDL->Count() - 1;
    // Focus on the caption column gives column -1, which passes through as no cell. With Drop of
    // row 4 focused, the cell scope is (4, 2), the row scope columns 0 to 2 of row 4, and the
    // column scope column 2 of every row.
    const TMoves cell = unite(row, row, column >= 0 && column <= 2 ? column : -1, column);
    const TMoves rowMoves = unite(row, row, 0, 2);
    const TMoves columnMoves = unite(0, last, column >= 0 && column <= 2 && last >= 0 ? column : -1, column);
    aGrant->setEnabled(bound && cell.Grant);
    aGrantWithGO->setEnabled(bound && cell.GrantOption);
    aRevoke->setEnabled(bound && cell.Revoke);
    aGrantAll->setEnabled(bound && rowMoves.Grant);
    aGrantAllWGO->setEnabled(bound && rowMoves.GrantOption);
    aRevokeAll->setEnabled(bound && rowMoves.Revoke);
    aGrantOnAll->setEnabled(bound && columnMoves.Grant);
    aGrantOnAllWGO->setEnabled(bound && columnMoves.GrantOption);
    aRevokeOnAll->setEnabled(bound && columnMoves.Revoke);
    // For the whole grid no cell is examined: a database and a grantee are enough, and ApplyDDL
    // skips the cells that need no change.
    aGrantAllOnAll->setEnabled(bound);
    aRevokeAllOnAll->setEnabled(bound);
}

bool TfmGrantManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tlDDL && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        ToggleFocusedDDLCell();
        // The key is reported as handled, so the tree does not also use Space for its own
        // selection.
        return true;
    }
    return TfmDBDependTool::eventFilter(watched, event);
}

// ---------------------------------------------------------------- roles page

void TfmGrantManager::FillRoles()
{
    FFillingRoles = true;
    dlRoles->BeginUpdate();
    dlRoles->Clear();
    auto* project = TfmDBDependTool::Project();
    TRefreshableMetaCollection* roles = project ? project->GetObjectCollection(ifobRole) : nullptr;
    if (roles && FGranteeType == gkUser)
        for (int i = 0; i < roles->Count(); ++i) {
            auto* role = qobject_cast<TIFRole*>(roles->GetItem(i));
            if (!role)
                continue;
            const QString name = QString::fromUtf8(role->GetName());
            // Membership is compared without regard to letter case, so a member stored as Smith is
            // found for the user SMITH.
            if (role->GetRoleMembers().contains(FGranteeName, Qt::CaseInsensitive))
                dlRoles->AddSelectedItem(name, nkRole, i);
            else
                dlRoles->AddSourceItem(name, nkRole, i);
        }
    dlRoles->EndUpdate();
    FFillingRoles = false;
}

QStringList TfmGrantManager::SelectedRoles() const
{
    return dlRoles->SelectedTexts();
}

QStringList TfmGrantManager::AvailableRoles() const
{
    return dlRoles->AvailableTexts();
}

// Both go through the dual list, so the page and the role object are changed along the same path
// as by the buttons.
void TfmGrantManager::IncludeRole(const QString& role) { dlRoles->IncludeItem(role); }
void TfmGrantManager::ExcludeRole(const QString& role) { dlRoles->ExcludeItem(role); }

// Writes one membership change into the role object. Only a user found in the loaded user list can
// be changed; for other grantees, or for a role that is no longer in the project, nothing happens.
void TfmGrantManager::RoleMembershipChanged(const QString& roleName, bool member)
{
    auto* project = TfmDBDependTool::Project();
    if (!project || FGranteeType != gkUser || !FUsers.contains(FGranteeName))
        return;
    auto* role = qobject_cast<TIFRole*>(FindNamed(project->GetObjectCollection(ifobRole), roleName));
    if (!role)
        return;
    QStringList members = role->GetRoleMembers();
    // A name already present in another letter case is not added a second time, so SMITH does not
    // join smith.
    if (member && !members.contains(FGranteeName, Qt::CaseInsensitive))
        members << FGranteeName;
    else if (!member)
        members.removeAll(FGranteeName);
    // The role takes the whole member list, so a changed copy is written back instead of a single
    // name.
    role->SetRoleMembers(members);
    ObjectChanged();
}

// ---------------------------------------------------------------- opening

TfmGrantManager* ShowGrantManager(TIFDatabase* database, const QString& objectName, int32_t group)
{
    if (TfmGrantManager* open = TfmGrantManager::Instance()) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* window = CreateForm<TfmGrantManager>();
    // Both filters are set before the database, so that the fill which follows the binding already
    // uses them and the list need not be built twice.
    window->SetObjectFilter(group);
    window->SetFilterText(objectName);
    if (database)
        window->SetDatabase(database);
    window->show();
    window->raise();
    return window;
}

// An empty name and group 0 mean no filtering, so all objects of the database are listed.
TfmGrantManager* ShowDatabaseGrantManager(TIFDatabase* database) { return ShowGrantManager(database, {}, 0); }

} // namespace harlock
