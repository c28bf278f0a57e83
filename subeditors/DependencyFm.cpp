/*
 * Finds what an object depends on and what depends on it, and shows both as trees of categories
 * with the focused node's definition below. ShowDependencies stops a running load and starts a
 * thread, which gathers a flat list of pairs on a private database copy; LoadTerminated then turns
 * the pairs into rows through LoadResults, AddObjectNode and PlaceNode. FThread names the one load
 * whose results still count, so a load given up earlier is ignored when it ends. Definitions are
 * read by a second worker, one at a time, with FDDLWanted holding the latest request.
 */
#include "subeditors/DependencyFm.h"


#include "explorer/DBExplorerF.h"
#include "foundation/util/Exception.h"
#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ModelUse.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Quit.h"
#include "servers/BaseServer.h"
#include "servers/IFServer.h"
#include "servers/IFObjectPaths.h"
#include "ibmodel/IBDependencies.h"
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBTables.h"
#include "settings/IBOptions.h"
#include "shell/BaseChildF.h"
#include "shell/GlobalDm.h"
#include "shell/ImagesDm.h"
#include "shell/dialogs/WaitingFm.h"
#include "sqleditor/BaseDDLFm.h"
#include "sqleditor/dnTitlePanel.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <mutex>

namespace harlock {

namespace {

// Data kept in column 0 of the rows. A category holds its folder kind and no name, which is how
// OpenNode and FocusChanged tell it from an object; a sub-object holds its full name, such as
// ORDERS.ID, while its caption is just ID.
constexpr int KindRole = Qt::UserRole;
constexpr int NameRole = Qt::UserRole + 1;

// Kinds that CollectDependedOn replaces by what they use, provided their name begins with the
// analysed object's name and a dot.
bool IsFieldLike(int objectType)
{
    return objectType == ifobField || objectType == ifobComputedField || objectType == ifobForeign ||
           objectType == ifobCheck;
}

// Node kinds shown under an owner.
bool IsSubObjectNodeKind(int32_t kind)
{
    switch (kind) {
    case nkField:
    case nkIndex:
    case nkPrimaryKey:
    case nkForeignKey:
    case nkUnique:
    case nkCheck:
    case nkInputParameter:
    case nkOutputParameter:
    case nkVariable:
    case nkUDFArgument:
    case nkFunctionArgument:
        return true;
    default:
        return false;
    }
}

// The owner's node kind of a sub-object; fields belong to a view when its name is a view.
int32_t OwnerNodeKind(int32_t kind, const QString& owner, const QSet<QString>& views)
{
    // For parameters, variables and arguments the kind alone decides the owner. For the rest only
    // the owner's name can tell a view from a table, so the set of views must be filled before
    // rows are built, or a view's fields would land under Tables.
    switch (kind) {
    case nkInputParameter:
    case nkOutputParameter:
    case nkVariable:
        return nkProcedure;
    case nkUDFArgument:
        return nkUDF;
    case nkFunctionArgument:
        return nkFunction;
    default:
        return views.contains(owner) ? nkView : nkTable;
    }
}

// Columns and parameters have no definition of their own: the pane shows their owner's.
bool ShowsOwnerDDL(int32_t kind)
{
    switch (kind) {
    case nkIndex:
    case nkPrimaryKey:
    case nkForeignKey:
    case nkUnique:
    case nkCheck:
        return false;
    default:
        // Fields, parameters, variables and arguments remain here. A kind that is no sub-object
        // gives false as well, since it is shown by its own definition.
        return IsSubObjectNodeKind(kind);
    }
}

// A table's or view's trigger, which the model keeps with its relation.
TMetaObject* FindRelationTrigger(TIFDatabase* database, const QString& name)
{
    // Takes two lookups: the database's trigger list gives the relation's name, then the
    // relation's own collection gives the object. The result is null when the list is absent, the
    // name is not in it, the entry has a blank table name, or the relation does not hold the
    // trigger.
    auto* list = qobject_cast<TIFList*>(database->GetObjectCollection(ifobTrigger));
    if (!list)
        return nullptr;
    // The search below needs a loaded list, so it is loaded on first use.
    if (!list->IsRefreshed())
        list->CheckRefresh();
    const QByteArray key = name.toUtf8();
    TIFListItem* entry = list->FindItem(key, {}, -1);
    const QByteArray relation = entry ? entry->GetTableName().trimmed() : QByteArray();
    TMetaItemsCollection* triggers = relation.isEmpty() ? nullptr : database->GetRelationTriggers(relation, false);
    return triggers ? qobject_cast<TMetaObject*>(triggers->FindByName(key, -1)) : nullptr;
}

// Gives the kind that identifies a category row. FillCategories and CategoryNode both go through
// it, so a category filled in beforehand is found again when results arrive. A kind without a case
// here is its own folder.
int32_t FolderKind(int32_t kind)
{
    switch (kind) {
    case nkTable: return nkTablesFolder;
    case nkView: return nkViewsFolder;
    case nkProcedure: return nkProceduresFolder;
    case nkFunction: return nkFunctionsFolder;
    case nkUDF: return nkUDFsFolder;
    case nkGenerator: return nkGeneratorsFolder;
    case nkDomain: return nkDomainsFolder;
    case nkTrigger: return nkTriggersFolder;
    case nkDBTrigger: return nkDBTriggersFolder;
    case nkException: return nkExceptionsFolder;
    case nkBlobFilter: return nkBlobFiltersFolder;
    case nkPackage: return nkPackagesFolder;
    case nkCollation: return nkCollationsFolder;
    case nkRole: return nkRolesFolder;
    case nkField: return nkFieldsFolder;
    case nkIndex: return nkIndicesFolder;
    case nkPrimaryKey: return nkPrimaryKeysFolder;
    case nkForeignKey: return nkForeignKeysFolder;
    case nkUnique: return nkUniquesFolder;
    case nkCheck: return nkChecksFolder;
    case nkInputParameter: return nkInputParametersFolder;
    case nkOutputParameter: return nkOutputParametersFolder;
    case nkVariable: return nkVariablesFolder;
    default: return kind;
    }
}

// The order of the categories in a tree.
const QList<int32_t>& CategoryOrder()
{
    // Positions in this list decide where CategoryNode inserts a new row. Folders left out, such
    // as those for indices, primary keys, uniques and checks, have no position and go to the end.
    static const QList<int32_t> order = {nkDomainsFolder,  nkTablesFolder,      nkViewsFolder,
                                         nkProceduresFolder, nkFunctionsFolder, nkUDFsFolder,
                                         nkTriggersFolder, nkExceptionsFolder,  nkForeignKeysFolder,
                                         nkGeneratorsFolder, nkBlobFiltersFolder, nkRolesFolder,
                                         nkDBTriggersFolder, nkPackagesFolder,  nkCollationsFolder};
    return order;
}

// Without a server kind or a caption the bare number is shown, so that the row still has a text.
QString PluralCaption(int32_t nodeKind)
{
    IServerKind* kind = GetServerKind();
    const QString caption = kind ? kind->GetKindPluralCaption(nodeKind) : QString();
    return caption.isEmpty() ? QString::number(nodeKind) : caption;
}

// The node kind doubles as the index into the image list; without the list the row gets an empty
// icon.
QIcon KindIcon(int32_t nodeKind)
{
    return dmImages() && dmImages()->ImageList ? dmImages()->ImageList->Icon(nodeKind) : QIcon();
}

// A category row with children: its caption in bold, then its count in blue.
class TCategoryCountDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints in two passes, because the item style can draw a text in one font and colour only:
    // first the row without its text, then caption and count over it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int children = index.model()->rowCount(index);
        // Object rows and categories without children keep the standard painting, so an empty
        // category shows no count.
        if (index.parent().isValid() || children == 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString caption = item.text;
        // With the text removed the style still draws background, selection and icon. The caption
        // was copied beforehand because it is drawn by hand below.
        item.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        QFont bold = item.font;
        bold.setBold(true);
        const bool selected = item.state & QStyle::State_Selected;
        // The view goes on to paint other rows with the same painter, so its font and pen are put
        // back at the end.
        painter->save();
        painter->setFont(bold);
        painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::WindowText));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, caption);
        QFont regular = item.font;
        regular.setBold(false);
        // The count starts after the caption as measured in bold, the font it was drawn in, plus
        // one space. Measuring with the regular font would let the two overlap.
        const int offset = QFontMetrics(bold).horizontalAdvance(caption + QLatin1Char(' '));
        painter->setFont(regular);
        painter->setPen(QColor(Qt::blue));
        painter->drawText(text.adjusted(offset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          QStringLiteral("(%1)").arg(children));
        painter->restore();
    }
};

// Callers accept a null result and then show domains and sub-objects, use the simple analysis and
// expand the loaded trees.
TIBToolOptions* ToolOptions()
{
    return AppIBToolOptions();
}

// Appends a right-side pair for whatever the object uses, reading the two lists as parallel
// columns: entry i of the first depends on entry i of the second. Links back to the analysed
// object are left out. Example: for table T the links T to T.F and T.F to domain D give one pair,
// D used by T.F; the field T.F itself is not listed as something T uses.
void CollectDependedOn(const QList<TIFDependencyEntry>& dependents, const QList<TIFDependencyEntry>& dependedOn,
                       const TIFDependencyEntry& object, const TIFDependencyEntry& analysed, bool firstLevel,
                       QList<TDependencyPair>& pairs)
{
    for (qsizetype i = 0; i < dependents.size(); ++i) {
        if (!(dependents[i] == object) || dependedOn[i] == analysed)
            continue;
        // The analysed object's own fields and constraints stand for what they use.
        if (firstLevel && IsFieldLike(dependedOn[i].Kind) &&
            dependedOn[i].Name.startsWith(analysed.Name + QLatin1Char('.'))) {
            // The recursion goes one level deep, as firstLevel is false from here on. Fields that
            // refer to each other therefore cannot make it run without end.
            CollectDependedOn(dependents, dependedOn, dependedOn[i], analysed, false, pairs);
            continue;
        }
        TDependencyPair pair{dependedOn[i].Name, dependedOn[i].Kind, dependents[i].Name, dependents[i].Kind, true};
        if (!pairs.contains(pair))
            pairs.append(pair);
    }
}

} // namespace

// Picks the pairs of one object out of the links of the whole database. Mode 1 gives only the
// dependents, mode 2 only what the object uses, and another value gives both, matching the panels
// that SetMode leaves visible.
QList<TDependencyPair> CollectDependencyPairs(const QList<TIFDependencyEntry>& dependents,
                                              const QList<TIFDependencyEntry>& dependedOn,
                                              const TIFDependencyEntry& object, int mode)
{
    QList<TDependencyPair> pairs;
    // The lists are read by a common index, so differing lengths yield no pairs at all.
    if (dependents.size() != dependedOn.size())
        return pairs;
    if (mode != 2)
        for (qsizetype i = 0; i < dependents.size(); ++i) {
            // An object that refers to itself is not reported as its own dependent.
            if (!(dependedOn[i] == object) || dependents[i] == object)
                continue;
            TDependencyPair pair{object.Name, object.Kind, dependents[i].Name, dependents[i].Kind, false};
            if (!pairs.contains(pair))
                pairs.append(pair);
        }
    if (mode != 1)
        CollectDependedOn(dependents, dependedOn, object, object, true, pairs);
    return pairs;
}

// Does the work of CollectDependencyPairs on the object's own dependency list instead of the links
// of the whole database. The pairs have the same form, so LoadResults need not know which analysis
// made them.
QList<TDependencyPair> DependencyPairsOf(const TIFDependencies& dependencies, const TIFDependencyEntry& object,
                                         int mode, bool withDomains, bool subObjects)
{
    QList<TDependencyPair> pairs;
    const auto add = [&pairs](const TDependencyPair& pair) {
        if (!pairs.contains(pair))
            pairs.append(pair);
    };
    for (int i = 0; i < dependencies.Count(); ++i) {
        const TIFDependence* d = dependencies.GetItem(i);
        // Only the low seven bits of a kind are compared; ShowDependencies masks the analysed
        // object's type the same way, which keeps the test for the object itself valid.
        const int dependent = d->DependentKind & 127;
        const int dependedOn = d->DependedOnKind & 127;
        // Fields and checks stand for their owners elsewhere in the list.
        if (dependent == ifobField || dependent == ifobCheck || dependedOn == ifobField || dependedOn == ifobCheck)
            continue;
        // OwnerDepends gives the direction. When it is true the analysed object is the user and
        // the other object is the one depended on; when false the roles are swapped. The domain
        // filter looks at the other object alone, so analysing a domain still works with domains
        // hidden.
        const bool owner = d->OwnerDepends();
        const int other = owner ? dependedOn : dependent;
        if (!withDomains && other == ifobDomain)
            continue;
        const QString name = d->OtherName();
        // Skips entries without a name and the object's links to itself. The kind is compared too,
        // so an object of another kind with the same name stays in.
        if (name.isEmpty() || (name == object.Name && other == object.Kind))
            continue;
        if (!owner && mode != 2) {
            // Columns of the dependent that use the object stand for it.
            bool columns = false;
            // Only columns of the dependent itself count here. Example: when view V uses the
            // analysed table through V.X, the pair names V.X, which AddObjectNode later places
            // under V; with no such column, or with sub-objects hidden, one pair names V as a
            // whole.
            for (const auto& [column, kind] : d->UsedColumns)
                if (subObjects && column.startsWith(name + QLatin1Char('.'))) {
                    add({name, dependent, column, kind, false});
                    columns = true;
                }
            if (!columns)
                add({object.Name, object.Kind, name, dependent, false});
        } else if (owner && mode != 1) {
            // The columns used, of the object depended on or of the analysed object.
            bool columns = false;
            // No prefix test here, as the columns may belong to either object. They become the
            // children of the used object's row; without them the pair names the analysed object,
            // which LoadResults does not show as a child.
            for (const auto& [column, kind] : d->UsedColumns)
                if (subObjects) {
                    add({name, dependedOn, column, kind, true});
                    columns = true;
                }
            if (!columns)
                add({name, dependedOn, object.Name, object.Kind, true});
        }
    }
    return pairs;
}

// ---- the thread

TIBDependencyThread::TIBDependencyThread(TIFDatabase* database, const QString& name, int32_t objectType,
                                         int mode, bool withDomains, bool subObjects, bool simple,
                                         int32_t editorKind)
    : TDependencyWorker(database), FName(name), FObjectType(objectType), FMode(mode), FWithDomains(withDomains),
      FSubObjects(subObjects), FSimple(simple), FEditorKind(editorKind)
{
}

// The full analysis: finds the object in the copy by its editor kind, refreshes its own dependency
// list and turns that into pairs. When the object is not found or the run is stopped, FPairs stays
// empty.
void TIBDependencyThread::ResolveFully(TIFDatabase* database)
{
    TIFServer* server = GetIFServer();
    TMetaObject* found = server ? server->FindItemByNameEx(FEditorKind, database, FName) : nullptr;
    TIFDependencies* dependencies = nullptr;
    if (auto* table = qobject_cast<TIFTable*>(found))
        dependencies = table->Dependencies();
    else if (auto* domain = qobject_cast<TIFDomain*>(found))
        dependencies = domain->Dependencies();
    else if (auto* related = qobject_cast<TIFRelatedItem*>(found))
        dependencies = related->Dependencies();
    // A kind without a dependency list (a collation) has no results.
    if (!dependencies || FTerminated)
        return;
    // Lets a long refresh end early by reading the thread's stop flag. A list that was interrupted
    // is incomplete, so the check after the refresh drops it instead of showing part of it.
    dependencies->OnStopRequested = [this] { return FTerminated.load(); };
    dependencies->Refresh();
    dependencies->OnStopRequested = nullptr;
    if (FTerminated || dependencies->Interrupted())
        return;
    emit StatusText(LocalizeMessage(QStringLiteral("sLoadingTree"), QStringLiteral("Loading Tree...")));
    FPairs = DependencyPairsOf(*dependencies, {FName, FObjectType}, FMode, FWithDomains, FSubObjects);
    // The list names stored functions as external functions; one the database declares as
    // an SQL function is shown as one.
    const auto function = [&](const QString& name) {
        // The server cannot be null at this point, since the dependency list came from an object
        // it found. A name known as an external function keeps that kind, even if a stored
        // function has the same name.
        return !server->FindItemByNameEx(ogUDFs, database, name) && server->FindItemByNameEx(ogFunctions, database, name);
    };
    for (TDependencyPair& pair : FPairs) {
        if (pair.AnchorKind == ifobUDF && function(pair.Anchor))
            pair.AnchorKind = ifobFunction;
        if (pair.PartnerKind == ifobUDF && function(pair.Partner))
            pair.PartnerKind = ifobFunction;
    }
    // The names of views are gathered for the frame, which needs them to place a field under a
    // view instead of a table.
    for (const TDependencyPair& pair : FPairs) {
        if (pair.AnchorKind == ifobView)
            FViews.insert(pair.Anchor);
        if (pair.PartnerKind == ifobView)
            FViews.insert(pair.Partner);
    }
}

// Runs one of two analyses on the copy. The full one reads the dependency list of the object
// alone; the simple one reads the links of the database and filters them afterwards. Here the set
// of views takes in the views among all dependents, not just those in the resulting pairs. The
// frame reads pairs and views after the thread has finished.
void TIBDependencyThread::run()
{
    emit StageStarted(0);
    RunOnCopy([this](TIFDatabase* database) {
        emit StatusText(LocalizeMessage(QStringLiteral("sDependenceAnalysis"), QStringLiteral("Dependence Analysis...")));
        if (!FSimple) {
            ResolveFully(database);
            return;
        }
        QList<TIFDependencyEntry> dependents;
        QList<TIFDependencyEntry> dependedOn;
        GetAllDependencies(database, dependents, dependedOn, FSubObjects, FWithDomains, FSubObjects, Progress(),
                           false);
        if (FTerminated)
            return;
        emit StatusText(LocalizeMessage(QStringLiteral("sLoadingTree"), QStringLiteral("Loading Tree...")));
        FPairs = CollectDependencyPairs(dependents, dependedOn, {FName, FObjectType}, FMode);
        // Fields of views are listed under their view.
        for (qsizetype i = 0; i < dependents.size(); ++i)
            if (dependents[i].Kind == ifobView)
                FViews.insert(dependents[i].Name);
    });
}

// ---- the frame

TDependencyFrame::TDependencyFrame(QWidget* parent, int mode) : QWidget(parent)
{
    // Builds two trees side by side above a definition pane, with the status bar at the bottom.
    // Mode is applied last because SetMode needs both side panels to exist.
    setObjectName(QStringLiteral("DependencyFrame"));
    auto* layout = Unpadded(new QVBoxLayout(this));
    layout->setSpacing(0);
    HSplitter = Named("HSplitter", new QSplitter(Qt::Vertical, this));
    layout->addWidget(HSplitter, 1);
    auto* paTop = Named("paTop", new QWidget(HSplitter));
    auto* topLayout = Unpadded(new QHBoxLayout(paTop));
    VSplitter = Named("VSplitter", new QSplitter(Qt::Horizontal, paTop));
    topLayout->addWidget(VSplitter);

    const auto makeSide = [this](const char* panel, const char* title, const char* tree,
                                 TTitlePanel*& caption, QTreeWidget*& list) {
        auto* side = Named(panel, new QWidget(VSplitter));
        auto* sideLayout = Unpadded(new QVBoxLayout(side));
        sideLayout->setSpacing(0);
        caption = new TTitlePanel(side, QString::fromLatin1(title));
        list = Named(tree, new QTreeWidget(side));
        list->setHeaderHidden(true);
        list->setColumnCount(1);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // A double-click opens the node's object; a category toggles itself.
        list->setExpandsOnDoubleClick(false);
        list->setItemDelegate(new TCategoryCountDelegate(list));
        sideLayout->addWidget(caption);
        sideLayout->addWidget(list, 1);
        // The handler takes its own copy of the tree pointer, although list is a reference
        // parameter. It must therefore be connected after the tree has been assigned, and it stays
        // valid once makeSide has returned.
        connect(list, &QTreeWidget::currentItemChanged, this, [this, list] { FocusChanged(list); });
        connect(list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OpenNode(item); });
        // The filter handles Enter and the change of focus between the trees, see eventFilter.
        list->installEventFilter(this);
        return side;
    };
    paLeft = makeSide("paLeft", "frmOnObjCapt", "tlOnObj", frmOnObjCapt, tlOnObj);
    paRight = makeSide("paRight", "frmObjOnCapt", "tlObjOn", frmObjOnCapt, tlObjOn);

    paDDL = Named("paDDL", new QWidget(HSplitter));
    auto* ddlLayout = Unpadded(new QVBoxLayout(paDDL));
    ddlLayout->setSpacing(0);
    frmDDLCapt = new TTitlePanel(paDDL, QStringLiteral("frmDDLCapt"));
    frmDDL = Named("frmDDL", new TBaseDDLFrame(paDDL));
    ddlLayout->addWidget(frmDDLCapt);
    ddlLayout->addWidget(frmDDL, 1);
    HSplitter->setStretchFactor(0, 5);
    HSplitter->setStretchFactor(1, 3);

    // The helper also creates the label and the progress bar and hands them back through its last
    // two arguments.
    sbStatusBar = CreateDependencyStatusBar(this, QStringLiteral("sbStatusBar"), laStatus, pbProgress);
    layout->addWidget(sbStatusBar);

    // Not part of the layout, and created after its siblings, so that it is stacked above them.
    frmWaiting = Named("frmWaiting", new TWaitingFrame(this));
    frmWaiting->SetCancelVisible(true);
    frmWaiting->OnCancel = [this](TWaitingFrame*) { StopLoading(); };
    frmWaiting->HideWaiting();
    SetMode(mode);
}

TDependencyFrame::~TDependencyFrame()
{
    // Runs while the child widgets still exist, which StopLoading needs because it writes to the
    // status line and the trees. A definition read under way needs no stop: its worker does not
    // touch the frame, and its finished handler is dropped together with the frame.
    StopLoading();
}

// Changes which sides are visible at once, but not what a running load collects: the thread
// receives the mode when it is made, so new results need another ShowDependencies.
void TDependencyFrame::SetMode(int mode)
{
    FMode = mode;
    paLeft->setVisible(mode != 2);
    paRight->setVisible(mode != 1);
}

QString TDependencyFrame::StatusText() const
{
    return laStatus->text();
}

// Holds a text only after a run that succeeded and left both trees empty; the next
// ShowDependencies clears it.
QString TDependencyFrame::WaitingMessage() const
{
    return FNoDependencies;
}

void TDependencyFrame::SetStatus(const QString& text)
{
    // Only the first line fits the status bar. Example: a message of two lines separated by CR LF
    // is cut before the CR; a line feed alone does not cut.
    const qsizetype end = text.indexOf(QLatin1String("\r\n"));
    laStatus->setText(end < 0 ? text : text.left(end));
}

// Starts a fresh load for an object. Cleaning up comes before the checks, so an empty name, a
// closed database or a kind without an object type leaves trees with no results of the previous
// object.
void TDependencyFrame::ShowDependencies(const QString& name, int32_t editorKind, int, TIFDatabase* database)
{
    frmOnObjCapt->SetTitle(LocalizeFormat(QStringLiteral("sOnObjCapt"),
                                          QStringLiteral(" Objects that depend on <%s>"), {name}));
    frmObjOnCapt->SetTitle(LocalizeFormat(QStringLiteral("sObjOnCapt"),
                                          QStringLiteral(" Objects that <%s> depends on"), {name}));
    FName = name;
    FEditorKind = editorKind;
    FDatabase = database;
    frmDDL->SetDatabase(database);
    frmDDL->ClearText();
    frmDDLCapt->SetTitle(QString());
    // A definition read still running no longer matches this empty request, so its text is dropped
    // when it ends, unless the same node has been asked for again by then.
    FDDLWanted = {};
    StopLoading();
    // The focus is remembered after StopLoading, whose call to FinishLoading clears both paths,
    // and before the trees are emptied.
    FLeftPath = FocusPath(tlOnObj);
    FRightPath = FocusPath(tlObjOn);
    tlOnObj->clear();
    tlObjOn->clear();
    frmWaiting->HideWaiting();
    FNoDependencies.clear();
    FReloadPending = false;
    FInterrupted = false;
    TIBToolOptions* tools = ToolOptions();
    if (tools && tools->ShowEmptyDependencyCategories)
        FillCategories(database, tools->ShowSubObjectsInDepTree);
    // The conversion throws for an editor kind that has no database object type. The value then
    // stays -1 and no thread is started.
    int32_t objectType = -1;
    try {
        objectType = KtOTypeToIFDBObj(editorKind);
    } catch (const std::exception&) {
    }
    if (name.isEmpty() || !database || !database->GetConnected() || objectType < 0) {
        FinishLoading();
        return;
    }
    const bool domains = tools ? tools->ShowDomainsInDepTree : true;
    const bool subObjects = tools ? tools->ShowSubObjectsInDepTree : true;
    const bool simple = tools ? tools->UseSimpleDependencies : true;
    auto* thread = new TIBDependencyThread(database, name, objectType & 127, FMode, domains, subObjects, simple,
                                           editorKind);
    // Set before the signals are connected, because the callback given below compares the sender
    // with FThread to ignore a load that has been replaced.
    FThread = thread;
    FollowDependencyWorker(thread, this, frmWaiting, pbProgress, [this, thread] { return thread == FThread; },
                           [this](const QString& text) { SetStatus(text); });
    // Connected before the start, or a very short run could finish unnoticed.
    connect(thread, &QThread::finished, this, [this, thread] { LoadTerminated(thread); });
    thread->start(QThread::LowestPriority);
}

// Gives up the running load without waiting for its results; without a load it does nothing, so
// flags and status text keep their values. It serves the cancel button, the destructor and a new
// ShowDependencies.
void TDependencyFrame::StopLoading()
{
    if (!FThread)
        return;
    FInterrupted = true;
    FReloadPending = true;
    // The thread frees itself once it has ended; its results are no longer wanted.
    TIBDependencyThread* thread = FThread;
    // Cleared before the release, so that a signal of the old thread arriving from now on is
    // recognised as foreign and LoadTerminated returns at once.
    FThread = nullptr;
    StopAndRelease(thread, this);
    pbProgress->hide();
    frmWaiting->HideWaiting();
    SetStatus(LocalizeMessage(QStringLiteral("sInterrupted"), QStringLiteral("Interrupted by user!")));
    FinishLoading();
}

// Runs on the GUI thread once a load has ended, successful or not. A thread that is no longer
// FThread was given up by StopLoading, which has already arranged its release.
void TDependencyFrame::LoadTerminated(TIBDependencyThread* thread)
{
    if (thread != FThread)
        return;
    FThread = nullptr;
    // Parked now: a load asked for before the thread is freed finds the copy.
    ParkDependencyCopy(thread->TakeAttachedCopy());
    // The deletion waits for the event loop, so error, views and pairs can still be read below.
    thread->deleteLater();
    pbProgress->setValue(pbProgress->maximum());
    pbProgress->hide();
    if (!thread->Error().isEmpty()) {
        SetStatus(LocalizeFormat(QStringLiteral("sErrorFmt"), QStringLiteral("Error: %s"), {thread->Error()}));
    } else {
        // Must come before LoadResults, which looks up in FViews whether an owner is a view.
        FViews = thread->Views();
        LoadResults(thread->Pairs());
        SetStatus(LocalizeMessage(QStringLiteral("sCompletedSuccessfully"),
                                  QStringLiteral("Process completed successfully!")));
    }
    // The rows have to be in place before the remembered focus can be found among them.
    FinishLoading();
    // Categories made by FillCategories count as rows, so the message about missing dependencies
    // does not appear while empty categories are shown.
    const bool empty = tlOnObj->topLevelItemCount() == 0 && tlObjOn->topLevelItemCount() == 0;
    // A failed run says so in the status text; it is no claim that nothing depends.
    if (empty && thread->Error().isEmpty())
        ShowNoDependencies();
    else if (empty)
        frmWaiting->HideWaiting();
    else {
        frmWaiting->HideWaiting();
        TIBToolOptions* tools = ToolOptions();
        if (!tools || tools->ExpandDepends) {
            tlOnObj->expandAll();
            tlObjOn->expandAll();
        }
    }
    if (OnLoaded)
        OnLoaded(this);
}

// Applies the remembered paths once and clears them, so a later call without new paths focuses the
// first row.
void TDependencyFrame::FinishLoading()
{
    RestoreFocusPath(tlOnObj, FLeftPath);
    RestoreFocusPath(tlObjOn, FRightPath);
    FLeftPath.clear();
    FRightPath.clear();
}

void TDependencyFrame::ShowNoDependencies()
{
    QApplication::beep();
    IServerKind* kind = GetServerKind();
    const int32_t nodeKind = FindObjectKindImage(FEditorKind);
    const QString caption = kind ? kind->GetKindCaption(nodeKind).toLower() : QString();
    FNoDependencies = LocalizeFormat(QStringLiteral("sNoDependencies"),
                                     QStringLiteral("There are no dependencies for %s '%s'."), {caption, FName});
    frmWaiting->ShowWaitingText(FNoDependencies);
}

// A right pair puts the used object under its category and the user beneath it as a child; a left
// pair shows the partner alone. Example: domain D used by ORDERS.F, with ORDERS analysed, becomes
// Domains, D, F in the right tree. Repeated names do no harm, as PlaceNode returns the row already
// there.
void TDependencyFrame::LoadResults(const QList<TDependencyPair>& pairs)
{
    for (const TDependencyPair& pair : pairs) {
        const int32_t anchorKind = ObjectTypeToNodeKind(TIFDBObject(pair.AnchorKind));
        const int32_t partnerKind = ObjectTypeToNodeKind(TIFDBObject(pair.PartnerKind));
        // A type without a node kind has neither icon nor category, so the pair is left out.
        if (anchorKind < 0 || partnerKind < 0)
            continue;
        if (pair.Right) {
            QTreeWidgetItem* anchor = AddObjectNode(tlObjOn, nullptr, false, pair.Anchor, anchorKind);
            // The analysed object itself is not shown under what it uses, its sub-objects are.
            if (anchor && pair.Partner != FName)
                AddObjectNode(tlObjOn, anchor, true, pair.Partner, partnerKind);
        } else {
            AddObjectNode(tlOnObj, nullptr, false, pair.Partner, partnerKind);
        }
    }
    // Done after all pairs are placed, when the child counts are final. A category that stayed
    // empty keeps its plain font.
    for (QTreeWidget* tree : {tlOnObj, tlObjOn})
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* category = tree->topLevelItem(i);
            QFont font = category->font(0);
            font.setBold(category->childCount() > 0);
            category->setFont(0, font);
        }
}

void TDependencyFrame::FillCategories(TIFDatabase* database, bool subObjects)
{
    // Object types from domains to generators; keys, checks, indices and triggers only
    // where sub-objects are shown, and never among what an object depends on.
    for (int type = ifobDomain; type <= ifobGenerator; ++type) {
        const bool subObject = type == ifobPrimary || type == ifobUnique || type == ifobCheck || type == ifobIndex ||
                               type == ifobTrigger;
        if (subObject && !subObjects)
            continue;
        // A database that reports no support for dialects gets no generators category.
        if (type == ifobGenerator && database && !database->SupportsDialects())
            continue;
        const int32_t nodeKind = ObjectTypeToNodeKind(TIFDBObject(type));
        if (nodeKind == nkNone)
            continue;
        const int32_t folder = FolderKind(nodeKind);
        for (QTreeWidget* tree : {tlOnObj, tlObjOn}) {
            if (tree == tlObjOn && subObject)
                continue;
            // Looks for the folder first, so object types that share a folder give one row.
            bool present = false;
            for (int i = 0; i < tree->topLevelItemCount() && !present; ++i)
                present = tree->topLevelItem(i)->data(0, KindRole).toInt() == folder;
            if (present)
                continue;
            auto* category = new QTreeWidgetItem;
            category->setText(0, PluralCaption(nodeKind));
            category->setIcon(0, KindIcon(folder));
            category->setData(0, KindRole, folder);
            tree->addTopLevelItem(category);
        }
    }
}

// Opens the object of a row in its editor and, where the row stands for a part of something,
// focuses that part. Example: a field row named ORDERS.ID opens ORDERS and then selects ID. Does
// nothing for a null item, without a connected database or without the explorer window.
void TDependencyFrame::OpenNode(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const QString name = item->data(0, NameRole).toString();
    // A row without a name is a category, which toggles here because the tree's own expanding on
    // double click is switched off.
    if (name.isEmpty()) {
        item->setExpanded(!item->isExpanded());
        return;
    }
    TIFDatabase* database = FDatabase.data();
    auto* explorer = dynamic_cast<TfmDBExplorer*>(GetExplorerWindow());
    if (!database || !database->GetConnected() || !explorer)
        return;
    const int32_t kind = item->data(0, KindRole).toInt();
    QTreeWidgetItem* parent = item->parent();
    const QString parentName = parent ? parent->data(0, NameRole).toString() : QString();
    const int32_t parentKind = parent ? parent->data(0, KindRole).toInt() : -1;
    // A sub-object, and a trigger shown under its table, open their owner's editor with
    // the item selected; a table selects its first own sub-object.
    int32_t openKind = kind;
    QString openName = name;
    QString select;
    int32_t selectKind = kind;
    // A dot in first place gives no owner name, hence the test for more than 0 below.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (IsSubObjectNodeKind(kind) && dot > 0) {
        openName = name.left(dot);
        // When the row hangs under its owner, the parent's kind is exact. In the right tree a
        // field may hang under something else, such as domain D above ORDERS.F; then the kind is
        // worked out from the owner's name.
        openKind = parentName == openName ? parentKind : OwnerNodeKind(kind, openName, FViews);
        select = name.mid(dot + 1);
    } else if ((kind == nkTrigger || kind == nkTriggerInactive) && (parentKind == nkTable || parentKind == nkView)) {
        openName = parentName;
        openKind = parentKind;
        select = name;
    } else if (kind == nkTable && item->childCount() > 0) {
        // Only the table's own items: a right-tree table holds the analysed object's, too.
        const QString child = item->child(0)->data(0, NameRole).toString();
        if (child.startsWith(name + QLatin1Char('.'))) {
            select = child.mid(name.size() + 1);
            selectKind = item->child(0)->data(0, KindRole).toInt();
        }
    }
    std::unique_ptr<TExplorerObject> object = TExplorerObject::CreateForNode(database, openKind, openName);
    try {
        // An edit that was declined or ended by a quiet exception leaves nothing to select. Other
        // exceptions pass on to the caller.
        if (!explorer->EditExplorerObject(object.get()))
            return;
    } catch (const EQuietException&) {
        return;
    }
    if (select.isEmpty())
        return;
    // The editor window is looked up only after the edit call, which is what opens it. The kind of
    // the opened object counts here, not that of the clicked row.
    if (TfmBaseChild* window = FindObjectWindow(object->GetPath(), GetObjectKindGroup(openKind), database, false))
        window->FocusSubObject(select, selectKind);
}

// Returns the category for a kind, adding it in the place CategoryOrder gives. Example: with
// Domains and Views present, Tables has position 1, the first row with a higher position is Views
// at index 1, and the new row goes there.
QTreeWidgetItem* TDependencyFrame::CategoryNode(QTreeWidget* tree, int32_t nodeKind)
{
    const int32_t folder = FolderKind(nodeKind);
    const QList<int32_t>& order = CategoryOrder();
    const qsizetype position = order.indexOf(folder);
    int insertAt = tree->topLevelItemCount();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        const int32_t kind = item->data(0, KindRole).toInt();
        if (kind == folder)
            return item;
        const qsizetype other = order.indexOf(kind);
        // An insertAt still equal to the row count means that no place has been found yet, so the
        // first match is kept. The loop runs on, as the category itself may still follow.
        if (position >= 0 && insertAt == tree->topLevelItemCount() && (other < 0 || other > position))
            insertAt = i;
    }
    auto* category = new QTreeWidgetItem;
    category->setText(0, PluralCaption(nodeKind));
    category->setIcon(0, KindIcon(folder));
    category->setData(0, KindRole, folder);
    tree->insertTopLevelItem(insertAt, category);
    return category;
}

// Keeps siblings sorted by caption and unique: a row with the same caption is returned unchanged,
// whatever its kind. Stopping at the first greater caption relies on all siblings having been
// inserted here.
QTreeWidgetItem* TDependencyFrame::PlaceNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& caption,
                                             const QString& fullName, int32_t nodeKind)
{
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    int at = count;
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* item = parent ? parent->child(i) : tree->topLevelItem(i);
        const int order = item->text(0).compare(caption);
        if (order == 0)
            return item;
        if (order > 0) {
            at = i;
            break;
        }
    }
    auto* node = new QTreeWidgetItem;
    node->setText(0, caption);
    node->setIcon(0, KindIcon(nodeKind));
    node->setData(0, KindRole, nodeKind);
    node->setData(0, NameRole, fullName);
    if (parent)
        parent->insertChild(at, node);
    else
        tree->insertTopLevelItem(at, node);
    return node;
}

// Adds an object and, where needed, the row of its owner. Example: the field ORDERS.ID without a
// parent becomes Tables, ORDERS, ID. With asIs the sub-object goes directly under the given parent
// as ID, with no owner row between them, while its full name is still stored.
QTreeWidgetItem* TDependencyFrame::AddObjectNode(QTreeWidget* tree, QTreeWidgetItem* parent, bool asIs,
                                                 const QString& name, int32_t nodeKind)
{
    const bool subObject = IsSubObjectNodeKind(nodeKind);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString owner = subObject && dot > 0 ? name.left(dot) : QString();
    const QString subName = subObject && dot > 0 ? name.mid(dot + 1) : name;
    if (subObject && asIs)
        return PlaceNode(tree, parent, subName, name, nodeKind);
    // A sub-object whose name has no owner part is placed like an object of its own.
    if (!subObject || owner.isEmpty()) {
        if (!parent)
            parent = CategoryNode(tree, nodeKind);
        return PlaceNode(tree, parent, name, name, nodeKind);
    }
    const int32_t ownerKind = OwnerNodeKind(nodeKind, owner, FViews);
    if (!parent)
        parent = CategoryNode(tree, ownerKind);
    // The owner may already have a row, as a result itself or from another of its fields;
    // PlaceNode then returns that one and the fields gather beneath it.
    QTreeWidgetItem* ownerNode = PlaceNode(tree, parent, owner, owner, ownerKind);
    return PlaceNode(tree, ownerNode, subName, name, nodeKind);
}

// Records captions from the category down to the current row, not row pointers, because the rows
// are deleted before the path is used. Without a current row the path is empty.
QStringList TDependencyFrame::FocusPath(QTreeWidget* tree)
{
    QStringList path;
    for (QTreeWidgetItem* item = tree->currentItem(); item; item = item->parent())
        path.prepend(item->text(0));
    return path;
}

// Follows the path as far as it still exists and focuses the deepest row reached. Example: for
// Tables, ORDERS, ID with ID gone, ORDERS gets the focus; with no match at all it is the first
// row, and an empty tree is left alone. Changing the current row also triggers FocusChanged, which
// requests the definition.
void TDependencyFrame::RestoreFocusPath(QTreeWidget* tree, const QStringList& path)
{
    QTreeWidgetItem* reached = nullptr;
    for (const QString& caption : path) {
        const int count = reached ? reached->childCount() : tree->topLevelItemCount();
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem* item = reached ? reached->child(i) : tree->topLevelItem(i);
            if (item->text(0) == caption)
                next = item;
        }
        if (!next)
            break;
        reached = next;
    }
    if (!reached && tree->topLevelItemCount() > 0)
        reached = tree->topLevelItem(0);
    if (reached)
        tree->setCurrentItem(reached);
}

bool TDependencyFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Entering a tree shows the definition of its focused node.
    if (event->type() == QEvent::FocusIn && (watched == tlOnObj || watched == tlObjOn))
        FocusChanged(static_cast<QTreeWidget*>(watched));
    if (event->type() == QEvent::KeyPress && (watched == tlOnObj || watched == tlObjOn)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenNode(static_cast<QTreeWidget*>(watched)->currentItem());
            // Marks the key as handled, so the tree does not act on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Turns the focused row into a definition request. Example: the field ORDERS.ID asks for the table
// ORDERS, while an index ORDERS.IX1 asks for IX1 with ORDERS as its owner. A category or an empty
// tree gives an empty request, which clears the pane.
void TDependencyFrame::FocusChanged(QTreeWidget* tree)
{
    QTreeWidgetItem* item = tree->currentItem();
    const QString name = item ? item->data(0, NameRole).toString() : QString();
    const int32_t kind = item ? item->data(0, KindRole).toInt() : -1;
    TDDLRequest request;
    if (!name.isEmpty()) {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (IsSubObjectNodeKind(kind) && dot > 0) {
            const QString owner = name.left(dot);
            const int32_t ownerKind = OwnerNodeKind(kind, owner, FViews);
            if (ShowsOwnerDDL(kind))
                request = {ownerKind, owner, {}, -1};
            else
                request = {kind, name.mid(dot + 1), owner, ownerKind};
        } else {
            request = {kind, name, {}, -1};
        }
    }
    // Set before the comparison below: moving between two columns of one table changes the title,
    // although the definition shown stays the same.
    frmDDLCapt->SetTitle(name.isEmpty() ? QString()
                                        : LocalizeFormat(QStringLiteral("sDepndDDLCapt"), QStringLiteral(" [%s]"),
                                                         {name}));
    if (request == FDDLWanted)
        return;
    // Records the wish even while a worker runs. Its finished handler notices the difference and
    // reads again, so moving quickly through many rows reads only the one focused when the worker
    // ends.
    FDDLWanted = request;
    frmDDL->ClearText();
    if (!FDDLWorker)
        ReadDDL();
}

// Starts one worker for the latest request. An empty request or a closed database starts none,
// which leaves the pane cleared.
void TDependencyFrame::ReadDDL()
{
    const TDDLRequest request = FDDLWanted;
    TIFDatabase* model = FDatabase.data();
    if (request.Name.isEmpty() || !model || !model->GetConnected())
        return;
    std::shared_ptr<TExplorerObject> payload =
        request.Owner.isEmpty()
            ? TExplorerObject::CreateForNode(model, request.Kind, request.Name)
            : TExplorerObject::CreateForNode(model, request.Kind, request.Name, request.Owner, {}, {}, {},
                                             request.OwnerKind);
    // Shared by the worker, which writes them, and the finished handler, which reads them after
    // the worker has ended. Shared ownership keeps them alive even if the frame goes first.
    auto text = std::make_shared<QString>();
    auto error = std::make_shared<QString>();
    QPointer<TIFDatabase> database = FDatabase;
    // The object may have to be read from the server first: never on the GUI thread.
    QThread* worker = QThread::create([model, database, payload, text, error] {
        const TWorkerScope counted;
        try {
            // Held until the definition has been produced, so the model cannot be changed by
            // another holder of the lock between finding the object and reading it.
            const std::lock_guard<std::recursive_mutex> hold(ModelLock(model));
            // A database freed or disconnected meanwhile did so under the lock.
            if (!database || !database->GetConnected())
                return;
            TMetaObject* item = FindExplorerMetaObject(payload.get());
            // A trigger that the general lookup misses is searched for through its relation.
            if (!item && payload->Kind == nkTrigger)
                item = FindRelationTrigger(database, payload->Name);
            if (!item)
                return;
            // Loads the object's details first if they have not been read yet, as the definition
            // text is built from them.
            if (!item->IsRefreshed())
                item->CheckRefresh();
            item->GetDefinitionText(*text);
        } catch (const std::exception& failure) {
            *error = QString::fromUtf8(failure.what());
        }
    });
    FDDLWorker = worker;
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // With the frame as receiver, the handler runs on the GUI thread and is disconnected when the
    // frame is destroyed.
    connect(worker, &QThread::finished, this, [this, request, text, error, payload] {
        // Cleared first, so that FocusChanged can start a worker again. If the request changed
        // meanwhile, the text just read belongs to another row and is dropped in favour of a new
        // read.
        FDDLWorker = nullptr;
        if (!(request == FDDLWanted)) {
            ReadDDL();
            return;
        }
        if (!error->isEmpty()) {
            IServerKind* kind = GetServerKind();
            const QString caption = kind ? kind->GetKindCaption(request.Kind) : QString();
            frmDDL->SetText(LocalizeString(QStringLiteral("sRefreshObjectErrorFmt"),
                                           QStringLiteral("Can't refresh %1 '%2'.\n%3"))
                                .arg(caption.toLower(), payload->GetPath(), *error));
        } else {
            // The text is empty when the object was not found or the database was closed
            // meanwhile; the pane then stays blank.
            frmDDL->SetText(*text);
        }
        if (OnDDLShown)
            OnDDLShown(this);
    });
    worker->start(QThread::LowPriority);
}

// Registers a factory, so that code knowing just the creator's name can make the frame. An owner
// that is no widget results in a frame without a parent.
void InstallDependencyFrameCreator()
{
    RegisterFormCreator(creators::kCreateDependencyFrame, [](QObject* owner) -> QObject* {
        return new TDependencyFrame(qobject_cast<QWidget*>(owner));
    });
}

} // namespace harlock
