#include "designer/window/VDBDF.h"

#include "designer/canvas/vDBDesignWindow.h"
#include "designer/diagram/vDBDItems.h"
#include "designer/diagram/vDBDModel.h"
#include "designer/diagram/vDBDProcs.h"
#include "designer/diagram/vDBDTables.h"
#include "designer/core/vDBDClasses.h"
#include "designer/file/vDBDDiagramFile.h"
#include "designer/print/vDBDPrintJob.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/DelphiFormat.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBRefreshRunner.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBViews.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ModelUse.h"
#include "explorer/ExplorerOpeners.h"
#include "explorer/ExplorerRename.h"
#include "ddl/IBExtractMetadata.h"
#include "foundation/charsets/Charsets.h"
#include "foundation/util/Exception.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Registry.h"
#include "platform/fib/FibDatabase.h"
#include "settings/IBOptions.h"
#include "settings/ToolGroupOptions.h"
#include "shell/CommonFunx.h"
#include "servers/BaseServer.h"
#include "servers/IFExplorerActions.h"
#include "servers/ObjectListController.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "subeditors/ModalViewProcF.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/DragRegistry.h"
#include "widgets/treelist/TreeList.h"
#include "widgets/navbar/NavBar.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QSaveFile>
#include <QSplitter>
#include <QTabBar>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <memory>
#include <mutex>

namespace harlock {

namespace {

// The object kinds the window places: tables, views and procedures.
constexpr int32_t kTableKind = nkTable;
constexpr int32_t kViewKind = nkView;
constexpr int32_t kProcedureKind = nkProcedure;
constexpr int kReadWaitDelayMs = 300;
// Room between boxes placed in one row.
constexpr int kRowGap = 10;
constexpr int kObjectListMinHeight = 100;
constexpr int kNavigatorHeight = 120;
// The free square a double-clicked object looks for on the visible part of the page.
constexpr int kFreePlaceProbe = 100;
// How soon the merge asks again for a model a worker holds.
constexpr int kMergeRetryMs = 20;

QStringList ItemNames(TRefreshableMetaCollection* collection, bool skipService)
{
    QStringList names;
    auto* items = qobject_cast<TMetaItemsCollection*>(collection);
    if (!items)
        return names;
    IServerKind* kind = GetServerKind();
    for (int32_t i = 0; i < items->Count(); ++i) {
        auto* item = qobject_cast<TMetaItem*>(items->GetItem(i));
        if (!item || item->GetSystem())
            continue;
        const QString name = QString::fromUtf8(item->GetName());
        if (skipService && kind && kind->IsServiceObjectName(name))
            continue;
        names << name;
    }
    return names;
}

bool Contains(const QStringList& list, const QString& name)
{
    return list.contains(name, Qt::CaseSensitive);
}

// The table a box names: what follows the first "." of a qualified name, else the name.
QString BoxTableName(const TvDBDCustomItemsList* box)
{
    const QString name = box->Name();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.mid(dot + 1);
}

// The selected rows' column names, comma-separated, in row order.
QString SelectedFieldNames(TvDBDCustomItemsList* box)
{
    QStringList names;
    for (int i = 0; i < box->Items().Count(); ++i) {
        TvDBDCustomItem* row = box->GetItem(i);
        if (!row || !row->Selected())
            continue;
        QString name = row->AttrName();
        if (name.isEmpty())
            name = row->Text().section(QLatin1Char(':'), 0, 0);
        names << name;
    }
    return names.join(QLatin1Char(','));
}

} // namespace

TfmVDBD::TfmVDBD(QWidget* parent) : TfmBaseDBDependTool(parent)
{
    setObjectName(QStringLiteral("fmVDBD"));
    SetObjectName(Loc("sVisualDatabaseDesigner", "Visual Database Designer"));
    setWindowTitle(Loc("sVisualDatabaseDesigner", "Visual Database Designer"));
    resize(737, 553);

    FBars = new TBarManager(this, QStringLiteral("bm"));
    dm = new TvDBDModel(this);
    dm->setObjectName(QStringLiteral("dm"));

    auto* box = new QVBoxLayout(ClientPanel());
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    spErrors = new QSplitter(Qt::Vertical, ClientPanel());
    QSplitter* split = spErrors;
    split->setObjectName(QStringLiteral("spErrors"));
    split->setChildrenCollapsible(false);
    box->addWidget(split);
    auto* work = new QWidget(split);
    auto* workBox = new QVBoxLayout(work);
    workBox->setContentsMargins(0, 0, 0, 0);
    workBox->setSpacing(0);
    Main = new TvDBDesignWindow(work);
    Main->setObjectName(QStringLiteral("Main"));
    Main->SetZoomMin(10);
    Main->SetModel(dm);
    workBox->addWidget(Main, 1);
    tcPages = new QTabBar(work);
    tcPages->setObjectName(QStringLiteral("tcPages"));
    tcPages->setShape(QTabBar::RoundedSouth);
    tcPages->setMovable(true);
    tcPages->setExpanding(false);
    workBox->addWidget(tcPages);
    // The incremental-search line under the canvas, hidden while idle.
    auto* searchRow = new QWidget(work);
    searchRow->setObjectName(QStringLiteral("paIncSearch"));
    auto* searchBox = new QHBoxLayout(searchRow);
    searchBox->setContentsMargins(4, 1, 4, 1);
    auto* searchLabel = new QLabel(Loc("sIncSearch", "Incremental Search:"), searchRow);
    searchBox->addWidget(searchLabel);
    teIncSearch = new QLineEdit(searchRow);
    teIncSearch->setObjectName(QStringLiteral("teIncSearch"));
    teIncSearch->setFixedWidth(200);
    teIncSearch->installEventFilter(this);
    searchBox->addWidget(teIncSearch);
    searchBox->addStretch(1);
    searchRow->hide();
    workBox->addWidget(searchRow);
    connect(teIncSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        const bool found = text.isEmpty() || dm->LocateObject(text, false);
        QPalette palette = teIncSearch->palette();
        palette.setColor(QPalette::Text, found ? QApplication::palette().color(QPalette::WindowText) : QColor(Qt::red));
        teIncSearch->setPalette(palette);
        SyncTabs();
    });
    Main->installEventFilter(this);
    tlErrors = new QListWidget(split);
    tlErrors->setObjectName(QStringLiteral("tlErrors"));
    tlErrors->setToolTip(Loc("sErrors", "Errors"));
    tlErrors->hide();
    split->setStretchFactor(0, 1);

    connect(tcPages, &QTabBar::currentChanged, this, [this](int index) {
        if (FSyncingTabs || index < 0 || index >= dm->PageCount())
            return;
        dm->SetCurrentPage(dm->Page(index));
        UpdateToggles();
    });
    connect(tcPages, &QTabBar::tabMoved, this, [this](int from, int to) {
        if (FSyncingTabs)
            return;
        dm->MovePage(from, to);
    });

    TActionList* actions = ObjectActions();
    aNew = actions->Add(QStringLiteral("aNew"), Loc("sNewDiagram", "New diagram"));
    aNew->OnExecute = [this](TAction*) {
        if (CheckSaved())
            NewDiagram();
    };
    aOpen = actions->Add(QStringLiteral("aOpen"), Loc("sOpenDiagram", "Open diagram"));
    aOpen->OnExecute = [this](TAction*) { ExecuteOpen(); };
    aSave = actions->Add(QStringLiteral("aSave"), Loc("sSaveDiagram", "Save diagram"));
    aSave->OnExecute = [this](TAction*) { SaveDiagram(); };
    aSaveAs = actions->Add(QStringLiteral("aSaveAs"), Loc("sSaveDiagramAs", "Save diagram as..."));
    aSaveAs->OnExecute = [this](TAction*) { SaveDiagramAs(); };
    aReverseEngineer =
        actions->Add(QStringLiteral("aReverseEngineer"), Loc("sReverseEngineer", "Reverse engineer"));
    aReverseEngineer->OnExecute = [this](TAction*) { ReverseEngineer(); };
    aExtract = actions->Add(QStringLiteral("aExtract"), Loc("sExtractMetadata", "Extract Metadata"));
    aExtract->OnExecute = [this](TAction*) { ExtractMetadata(); };
    aExtract->OnUpdate = [this](TAction* a) { a->setEnabled(CurrentPageBoxCount() > 0); };
    aNewPage = actions->Add(QStringLiteral("aNewPage"), Loc("sNewPage", "New page"));
    aNewPage->OnExecute = [this](TAction*) { AddPage(); };
    aDeletePage = actions->Add(QStringLiteral("aDeletePage"), Loc("sDeletePage", "Delete page"));
    aDeletePage->OnExecute = [this](TAction*) { DeletePage(dm->CurrentPage()); };
    aDeleteAll = actions->Add(QStringLiteral("aDeleteAll"), Loc("sDeleteAllPages", "Delete all pages"));
    aDeleteAll->OnExecute = [this](TAction*) { DeleteAllPages(); };
    aUndo = actions->Add(QStringLiteral("aUndo"), Loc("sUndo", "Undo"));
    aUndo->OnExecute = [this](TAction*) { UndoChange(); };
    aRedo = actions->Add(QStringLiteral("aRedo"), Loc("sRedo", "Redo"));
    aRedo->OnExecute = [this](TAction*) { RedoChange(); };
    aRefresh = actions->Add(QStringLiteral("aRefresh"), Loc("sRefresh", "Refresh"));
    aRefresh->OnExecute = [this](TAction*) { RefreshDiagram(); };
    for (TAction* a : {CompileAction(), aUndo, aRedo})
        a->OnUpdate = [this](TAction*) { UpdateChangeActions(); };
    bbIncSearch = actions->Add(QStringLiteral("bbIncSearch"), Loc("sIncrementalSearch", "Incremental search"));
    bbIncSearch->setCheckable(true);
    bbIncSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    bbIncSearch->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(bbIncSearch);
    bbIncSearch->OnExecute = [this](TAction*) { SetIncSearch(bbIncSearch->isChecked()); };

    CreateCommands();
    tlObjects = new TcxTreeList(this, QStringLiteral("tlObjects"));
    tlObjects->CreateColumn(Loc("sObject", "Object"), QStringLiteral("tlcObject"));
    tlObjects->SetShowHeader(false);
    tlObjects->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FObjectList = new TObjectListController(tlObjects, new TBarPopupMenu(FBars, QStringLiteral("pmObjectList")));
    for (int32_t kind : {kTableKind, kViewKind, kProcedureKind})
        FObjectList->AddKind(kind);
    // The list offers what a diagram takes: user objects, not the program's service tables.
    FObjectList->OnFilter = [](TObjectListController*, TMetaObject* object, bool& accept) {
        IServerKind* kind = GetServerKind();
        if (accept && object && kind && kind->IsServiceObjectName(QString::fromUtf8(object->GetName())))
            accept = false;
        if (auto* item = qobject_cast<TMetaItem*>(object); accept && item && item->GetSystem())
            accept = false;
    };
    connect(tlObjects, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { PlaceNode(static_cast<TcxTreeListNode*>(item)); });
    FDragTarget = new TDragTarget(Main->viewport());
    FDragTarget->OnDragOver = [this](QObject*, QObject* source, const QPoint&, TDragState, bool& accept) {
        accept = CanvasDragOver(source);
    };
    FDragTarget->OnDragDrop = [this](QObject*, QObject* source, const QPoint& pos) { CanvasDrop(source, pos); };

    if (TNavBar* bar = NavBar()) {
        TNavBarGroup* file = bar->AddGroup(QStringLiteral("ngFile"), Loc("sFile", "File"));
        for (TAction* a : {aNew, aOpen, aSave, aSaveAs, aReverseEngineer, aExtract})
            file->AddLink(bar->AddItem(QStringLiteral("nbi") + a->objectName().mid(1), a->text(), a));
        // The base's "General" group takes the window's commands.
        TNavBarGroup* general = DatabaseGroup();
        for (TAction* a : {aUndo, aRedo, aRefresh, FCommands.value(QStringLiteral("aPrintSetup")),
                           PrintAction(), FCommands.value(QStringLiteral("aPrintAll")),
                           FCommands.value(QStringLiteral("aPrintPreview")), FCommands.value(QStringLiteral("aPageOptions"))})
            general->AddLink(bar->AddItem(QStringLiteral("nbi") + a->objectName().mid(1), a->text(), a));
        TNavBarGroup* navigator = bar->AddGroup(QStringLiteral("ngNavigator"), Loc("sNavigator", "Navigator"));
        navigator->SetControl(FNavigator, kNavigatorHeight);
        TNavBarGroup* pages = bar->AddGroup(QStringLiteral("ngPages"), Loc("sPages", "Pages"));
        for (TAction* a : {aNewPage, aDeletePage, aDeleteAll})
            pages->AddLink(bar->AddItem(QStringLiteral("nbi") + a->objectName().mid(1), a->text(), a));
        TNavBarGroup* objects = bar->AddGroup(QStringLiteral("ngObjects"), Loc("sObjects", "Objects"));
        // The list takes what the other groups leave of the bar, at least 100 pixels.
        objects->SetControl(tlObjects, kObjectListMinHeight);
        objects->OnCalcClientHeight = [](TNavBarGroup*) { return kObjectListMinHeight; };
        objects->SetFillsFreeHeight(true);
    }

    connect(ExplorerRenameNotifier(), &TExplorerRenameNotifier::ObjectRenamed, this,
            [this](const TExplorerObject* oldObject, const TExplorerObject* newObject) {
                ObjectRenamed(oldObject, newObject);
            });
    BindHostEvents();
    dm->OnPageNameChanged = [this](TvDBDCustomModelPage*) { SyncTabs(); };
    NewDiagram();
}

TfmVDBD::~TfmVDBD()
{
    // The list's controller goes while the list is whole; the canvas lets go of the model
    // before either is freed.
    delete FObjectList;
    FObjectList = nullptr;
    // The bars hand their hosted controls back to the window while it is whole.
    delete FBars;
    FBars = nullptr;
    dm->FieldPopupMenu = dm->TablePopupMenu = dm->RelationPopupMenu = dm->VirtualRelationPopupMenu = dm->PagePopupMenu =
        nullptr;
    FNavigator->SetModel(nullptr);
    Main->SetModel(nullptr);
}

TIFDatabase* TfmVDBD::IFDatabase() const { return qobject_cast<TIFDatabase*>(GetDatabase()); }

int TfmVDBD::CurrentPageBoxCount() const
{
    TvDBDCustomModelPage* page = dm->CurrentPage();
    int count = 0;
    for (int i = 0; page && i < page->ObjectCount(); ++i)
        if (qobject_cast<TvDBDCustomItemsList*>(page->Objects(i)))
            ++count;
    return count;
}

QString TfmVDBD::CurrentPageName() const { return dm->CurrentPage() ? dm->CurrentPage()->Name() : QString(); }

void TfmVDBD::SetDatabase(TMetaDatabase* database)
{
    const bool same = database == GetDatabase();
    TfmBaseDBDependTool::SetDatabase(database);
    if (same)
        return;
    FStoredObjects.clear();
    BindHistory(IFDatabase() ? std::unique_ptr<TIFProject>(CreateMetaObject<TIFProject>(nullptr)) : nullptr);
    NewDiagram();
    FObjectList->SetDatabase(database);
    RefreshObjectList();
    TIBAppSettings* settings = GetAppSettings();
    if (settings && settings->GetVDD() && settings->GetVDD()->OpenLastFile) {
        const QString last = StoredDiagramName();
        if (!last.isEmpty() && QFileInfo::exists(last))
            OpenDiagram(last);
    }
    UpdateCaption();
}

void TfmVDBD::RefreshObjectList()
{
    // The controller reads the collections in a worker, then fills from memory.
    FObjectList->Refresh(false);
}

QString TfmVDBD::GetToolRegistryKey() const
{
    TMetaDatabase* db = GetDatabase();
    if (!db)
        return {};
    return EncodeRegistryKeyName(QString::fromUtf8(db->GetAlias())) + QStringLiteral("\\DBTools\\VisualDD_50");
}

QString TfmVDBD::StoredDiagramName() const
{
    const QString root = GetStorageRoot(), section = GetStorageSection(0);
    if (root.isEmpty() || section.isEmpty())
        return {};
    try {
        TRegistry reg;
        if (reg.OpenKeyReadOnly(root + QLatin1Char('\\') + section) && reg.ValueExists(QStringLiteral("DiagramName")))
            return QString::fromUtf8(reg.ReadString(QStringLiteral("DiagramName")));
    } catch (const std::exception&) {
        // A value that can't be read starts an empty diagram.
    }
    return {};
}

void TfmVDBD::StoreDiagramName()
{
    const QString root = GetStorageRoot(), section = GetStorageSection(0);
    if (root.isEmpty() || section.isEmpty())
        return;
    try {
        TRegistry reg;
        if (reg.OpenKey(root + QLatin1Char('\\') + section, true))
            reg.WriteString(QStringLiteral("DiagramName"), FFileName);
    } catch (const std::exception&) {
    }
}

void TfmVDBD::UpdateCaption()
{
    QString caption = Loc("sVisualDatabaseDesigner", "Visual Database Designer");
    if (!FFileName.isEmpty())
        caption += QStringLiteral(" - ") + QFileInfo(FFileName).fileName();
    setWindowTitle(caption);
    // The window bar's button and the MDI frame follow the title.
    TfmBaseDBDependTool::UpdateCaption();
}

// ---- Host answers ----

void TfmVDBD::BindHostEvents()
{
    auto collection = [this](int kind) -> TRefreshableMetaCollection* {
        TIFDatabase* db = IFDatabase();
        return db ? db->GetObjectCollection(kind) : nullptr;
    };
    auto table = [this](const QString& name) -> TIFTable* {
        return qobject_cast<TIFTable*>(FindModelObject(ifobTable, name));
    };
    // Names of the database and of objects the change history brought back.
    auto names = [this, collection](int kind, bool skipService) {
        QStringList s = ItemNames(collection(kind), skipService);
        if (FHistory)
            for (const QString& name : ItemNames(FHistory->GetObjectCollection(kind), skipService))
                if (!s.contains(name))
                    s << name;
        return s;
    };

    dm->GetTablesList = [names](QObject*, QStringList& s) { s << names(ifobTable, true); };
    dm->GetViewsList = [names](QObject*, QStringList& s) { s << names(ifobView, false); };
    dm->GetTableColsList = [table](QObject*, const QString& name, TvDBDNameList& s) {
        if (TIFTable* t = table(name))
            for (int32_t i = 0; i < t->GetFields()->Count(); ++i)
                s.Add(QString::fromUtf8(t->GetFields()->GetItem(i)->GetName()));
    };
    dm->GetTableColumnParams = [this, table](QObject*, const QString& tableName, const QString& fieldName,
                                             TvDBDColumnParams& p) {
        TIFTable* t = table(tableName);
        if (!t)
            return;
        TIFField* field = t->FindField(fieldName.toUtf8());
        if (!field)
            return;
        p.DataType = field->GetTypeText();
        p.Domain.clear();
        p.NotNull = field->NotNull();
        if (TIFPrimary* pk = t->GetPrimaryKey())
            p.PrimaryKey = Contains(pk->KeyFields(), fieldName);
        p.ForeignKey = false;
        for (int32_t i = 0; i < t->GetConstraints()->Count() && !p.ForeignKey; ++i)
            if (auto* fk = qobject_cast<TIFForeign*>(t->GetConstraints()->GetItem(i)))
                p.ForeignKey = Contains(fk->KeyFields(), fieldName);
        // Referenced from another table.
        if (TIFTables* all = IFDatabase() ? IFDatabase()->GetTables() : nullptr)
            for (int32_t i = 0; i < all->Count() && !p.ForeignKey; ++i) {
                TIFTable* other = all->GetItem(i);
                for (int32_t c = 0; c < other->GetConstraints()->Count() && !p.ForeignKey; ++c)
                    if (auto* fk = qobject_cast<TIFForeign*>(other->GetConstraints()->GetItem(c)))
                        p.ForeignKey = QString::fromUtf8(fk->RefTableName()) == tableName &&
                                       Contains(fk->RefFields(), fieldName);
            }
    };
    // A foreign key without a name is known by its table, ":" and its place among the keys.
    auto foreignKeys = [](TIFTable* t) {
        QList<QPair<QString, TIFForeign*>> keys;
        int position = 0;
        for (int32_t i = 0; i < t->GetConstraints()->Count(); ++i)
            if (auto* fk = qobject_cast<TIFForeign*>(t->GetConstraints()->GetItem(i))) {
                QString name = QString::fromUtf8(fk->GetName());
                if (name.isEmpty())
                    name = QString::fromUtf8(t->GetName()) + QLatin1Char(':') + QString::number(position);
                keys.append({name, fk});
                ++position;
            }
        return keys;
    };
    dm->GetRelationNames = [table, foreignKeys](QObject*, const QString& name, TvDBDNameList& s) {
        if (TIFTable* t = table(name))
            for (const auto& key : foreignKeys(t))
                s.Add(key.first);
    };
    dm->GetRelationParams = [table, foreignKeys](QObject*, const QString& relName, const QString& pkTable,
                                                  TvDBDRelationParams& p) {
        p.RelDisplayName = relName;
        TIFTable* t = table(pkTable);
        if (!t)
            return;
        for (const auto& key : foreignKeys(t))
            if (key.first == relName) {
                p.Found = true;
                p.FKTable = QString::fromUtf8(key.second->RefTableName());
                p.Fields = key.second->KeyFields();
                p.RefFields = key.second->RefFields();
                return;
            }
    };
    dm->GetViewFieldsList = [this](QObject*, const QString& name, TvDBDNameList& s) {
        auto* view = qobject_cast<TIFView*>(FindModelObject(ifobView, name));
        if (!view)
            return;
        QStringList lines = view->GetBody();
        if (lines.isEmpty() || !lines.first().trimmed().startsWith(QLatin1String("create"), Qt::CaseInsensitive)) {
            QStringList header;
            header << QStringLiteral("CREATE VIEW %1 AS").arg(name);
            lines = header + lines;
        }
        s.Add(lines.join(QLatin1Char(' ')).remove(QLatin1Char('\t')));
    };
    dm->GetProcsList = [names](QObject*, QStringList& s) { s << names(ifobProcedure, false); };
    dm->GetProcParamsList = [this](QObject*, const QString& name, TvDBDNameList& s) {
        auto* procedure = qobject_cast<TIFProcedure*>(FindModelObject(ifobProcedure, name));
        if (!procedure)
            return;
        for (TIFParameters* list :
             {procedure->GetInputParameters(), procedure->GetOutputParameters(), procedure->GetVariables()})
            for (int32_t i = 0; list && i < list->Count(); ++i)
                s.Add(QString::fromUtf8(list->GetItem(i)->GetName()));
    };
    dm->GetProcParamParams = [this](QObject*, const QString& procName, const QString& paramName,
                                    TvDBDParamType& paramType, QString& dataType, QString& domain) {
        auto* procedure = qobject_cast<TIFProcedure*>(FindModelObject(ifobProcedure, procName));
        if (!procedure)
            return;
        const QByteArray wanted = paramName.toUtf8();
        for (TIFParameters* list :
             {procedure->GetInputParameters(), procedure->GetOutputParameters(), procedure->GetVariables()})
            for (int32_t i = 0; list && i < list->Count(); ++i) {
                TIFParameter* parameter = list->GetItem(i);
                if (parameter->GetName() != wanted)
                    continue;
                domain.clear();
                // A context variable reads as in and out.
                paramType = list == procedure->GetInputParameters() ? ptIn
                            : list == procedure->GetVariables()     ? ptInOut
                                                                    : ptOut;
                if (TIFFieldData* type = parameter->GetDataType()) {
                    dataType = type->GetTypeDefinition();
                    // The type without its character set.
                    const int charset = dataType.indexOf(QLatin1String(" CHARACTER SET "), 0, Qt::CaseInsensitive);
                    if (charset >= 0)
                        dataType.truncate(charset);
                }
                return;
            }
    };
    // Editors open through the openers the editor libraries install; a missing one does nothing.
    auto open = [this](const QString& opener, const QVariantMap& arguments) {
        bool changed = false;
        TMetaDatabase* db = GetDatabase();
        if (!db)
            return false;
        QVariantMap request = arguments;
        request.insert(QStringLiteral("Database"), QVariant::fromValue<QObject*>(db));
        return CallOpener(opener, request, &changed) && changed;
    };
    auto editor = [open](const QString& opener) {
        return [open, opener](QObject*, const QString& name, bool& refresh) {
            refresh = false;
            open(opener, {{QStringLiteral("Name"), name}});
        };
    };
    dm->EditTable = editor(creators::kEditTable);
    dm->EditView = editor(creators::kEditView);
    dm->EditProc = editor(creators::kEditProcedure);
    // A column made or changed in its modal editor: the box reloads and the explorer hears.
    auto columnChanged = [this](const QString& table) {
        TExplorerActionHooks& hooks = ExplorerActionHooks();
        if (hooks.NotifyObjectChanged)
            hooks.NotifyObjectChanged(table, ogTables, ogFields, GetDatabase());
        if (hooks.ShowObjectNode)
            hooks.ShowObjectNode(table, nkTable, GetDatabase());
    };
    dm->AddTableColumn = [open, columnChanged](QObject*, const QString& table, bool& refresh) {
        refresh = open(creators::kNewColumn, {{QStringLiteral("TableName"), table}, {QStringLiteral("Flag"), false}});
        if (refresh)
            columnChanged(table);
    };
    dm->EditTableColumn = [open, columnChanged](QObject*, const QString& table, const QString& column, bool& refresh) {
        refresh = open(creators::kEditColumn, {{QStringLiteral("TableName"), table},
                                               {QStringLiteral("Name"), column},
                                               {QStringLiteral("Flag"), false}});
        if (refresh)
            columnChanged(table);
    };
    dm->CreateTable = [this](QObject*, bool& created, QString& name) { created = CreateObject(nkTable, name); };
    dm->CreateView = [this](QObject*, bool& created, QString& name) { created = CreateObject(nkView, name); };
    dm->CreateProc = [this](QObject*, bool& created, QString& name) { created = CreateObject(nkProcedure, name); };
    // Foreign keys are made and changed in the constraint editor, compiled when it closes
    // unless the database is a project.
    auto applyNow = [this] { return !qobject_cast<TIFProject*>(GetDatabase()); };
    dm->CreateRelation = [open, applyNow](QObject*, bool& created, QString&, TvDBDCustomItemsList* pkTable,
                                          TvDBDCustomItemsList* fkTable) {
        created = pkTable && fkTable &&
                  open(creators::kNewConstraint, {{QStringLiteral("TableName"), BoxTableName(pkTable)},
                                                  {QStringLiteral("Kind"), int(ogForeignKeys)},
                                                  {QStringLiteral("Flag"), applyNow()},
                                                  {QStringLiteral("KeyFields"), SelectedFieldNames(pkTable)},
                                                  {QStringLiteral("RefFields"), SelectedFieldNames(fkTable)},
                                                  {QStringLiteral("RefTableName"), BoxTableName(fkTable)}});
    };
    dm->EditRelation = [open, applyNow](QObject*, const QString& relName, const QString& pkTable, bool& refresh) {
        refresh = open(creators::kEditConstraint, {{QStringLiteral("Name"), relName},
                                                   {QStringLiteral("TableName"), pkTable},
                                                   {QStringLiteral("Kind"), int(ogForeignKeys)},
                                                   {QStringLiteral("Flag"), applyNow()}});
    };
    dm->DropTables = [this](QObject*, const std::vector<TvDBDFloatObject*>& l, bool& refresh) {
        DropObjectsFromDatabase(l, nkTable, refresh);
    };
    dm->DropViews = [this](QObject*, const std::vector<TvDBDFloatObject*>& l, bool& refresh) {
        DropObjectsFromDatabase(l, nkView, refresh);
    };
    dm->DropProcs = [this](QObject*, const std::vector<TvDBDFloatObject*>& l, bool& refresh) {
        DropObjectsFromDatabase(l, nkProcedure, refresh);
    };
    dm->DropFuncs = [this](QObject*, const std::vector<TvDBDFloatObject*>& l, bool& refresh) {
        DropObjectsFromDatabase(l, nkFunction, refresh);
    };
    dm->DropTableColumns = [this](QObject*, const std::vector<TvDBDFloatObject*>& l,
                                  bool& refresh) { DropTableColumns(l, refresh); };
    dm->DropRelation = [this](QObject*, const QString& relName, const QString& pkTable,
                              bool& refresh) { DropRelation(relName, pkTable, refresh); };
    // A virtual relation is the diagram's own: it is named here, and from the first one on
    // the window renames them.
    dm->TvDBDModelEvents::CreateVirtualRelation = [this](QObject*, QString& relName, const QString&,
                                                         QString&, QString&, QString&, QString&) {
        if (!dm->EditVirtualRelation)
            dm->EditVirtualRelation = [this](QObject*, QString& name, const QString&, QString&,
                                             QString&, QString&, QString&, bool& refresh) {
                name = AskVirtualRelationName(name);
                refresh = true;
            };
        relName = AskVirtualRelationName(relName);
        return true;
    };
    dm->OnError = [this](QObject*, int32_t, const QString& text) {
        TMetaDatabase* db = GetDatabase();
        AddError(
            FormatString(Loc("sObjectNotFoundInDatabase", "Object '%s' not found in database '%s'"),
                         {text, db ? QString::fromUtf8(db->GetAlias()) : QString()}));
    };
}

QPoint TfmVDBD::CursorPointL() const
{
    QPoint at;
    if (Main->ViewPort())
        Main->ViewPort()->ClientToLogical(Main->viewport()->mapFromGlobal(QCursor::pos()), at);
    TvDBDCustomModelPage* page = dm->CurrentPage();
    if (page && page->Options() && page->Options()->GetSnapToGrid()) {
        QPoint snapped = at;
        page->SnapPoint(at, snapped);
        at = snapped;
    }
    return at;
}

bool TfmVDBD::CanCreateObject(int32_t kind) const
{
    if (!IFDatabase())
        return false;
    if (kind == nkTable)
        return HasOpener(creators::kNewTableModal);
    if (kind == nkView)
        return HasOpener(creators::kNewViewModal);
    return kind == nkProcedure;
}

bool TfmVDBD::CreateObject(int32_t kind, QString& name)
{
    TIFDatabase* db = IFDatabase();
    TvDBDCustomModelPage* page = dm->CurrentPage();
    if (!db || !page || !CanCreateObject(kind))
        return false;
    const QPoint at = CursorPointL();
    bool created = false;
    if (kind == nkProcedure) {
        created = NewProcedureModal(db, name, !qobject_cast<TIFProject*>(db));
    } else if (const TFormCreator* creator =
                   FindFormCreator(kind == nkTable ? creators::kNewTableModal : creators::kNewViewModal)) {
        QObject request;
        request.setProperty("Database", QVariant::fromValue<QObject*>(db));
        request.setProperty("Name", name);
        (*creator)(&request);
        created = request.property("Changed").toBool();
        if (created)
            name = request.property("Name").toString();
    }
    if (!created || name.isEmpty())
        return false;
    // The explorer shows the new object, in the database a project stands for.
    TMetaDatabase* shown = db;
    if (auto* project = qobject_cast<TIFProject*>(db); project && project->Source())
        shown = project->Source();
    TExplorerActionHooks& hooks = ExplorerActionHooks();
    if (hooks.RefreshObjects)
        hooks.RefreshObjects(GetObjectKindGroup(kind), shown, {name});
    if (hooks.ShowObjectNode)
        hooks.ShowObjectNode(name, kind, shown);
    // The box reads the new object from the window's model.
    const int32_t modelKind = kind == nkTable ? ifobTable : kind == nkView ? ifobView : ifobProcedure;
    if (!FindModelObject(modelKind, name))
        ReadCollections({modelKind});
    RefreshObjectList();
    // At the cursor: the model's own placement then finds this box.
    if (kind == nkTable)
        dm->AddTable(page, name, at);
    else if (kind == nkView)
        dm->AddView(page, name, at);
    else
        dm->AddProcedure(page, name, at);
    return true;
}

QString TfmVDBD::AskVirtualRelationName(const QString& name)
{
    QString answer = name;
    bool ok = false;
    if (OnAskVirtualRelationName)
        ok = OnAskVirtualRelationName(answer);
    else
        answer = QInputDialog::getText(this, Loc("sVirtualRelationA", "Virtual Relation"),
                                       Loc("sVirtualRelationName", "Virtual relation name"), QLineEdit::Normal, name,
                                       &ok);
    return ok ? answer : name;
}

// ---- Pages ----

void TfmVDBD::SyncTabs()
{
    FSyncingTabs = true;
    while (tcPages->count() > dm->PageCount())
        tcPages->removeTab(tcPages->count() - 1);
    for (int i = 0; i < dm->PageCount(); ++i) {
        if (i < tcPages->count())
            tcPages->setTabText(i, dm->Page(i)->Name());
        else
            tcPages->addTab(dm->Page(i)->Name());
    }
    tcPages->setCurrentIndex(dm->IndexOfPage(dm->CurrentPage()));
    FSyncingTabs = false;
}

TvDBDCustomModelPage* TfmVDBD::PrepareTargetPage(bool newPage)
{
    TvDBDCustomModelPage* page = dm->CurrentPage();
    if (!page || (newPage && page->ObjectCount() > 0)) {
        page = dm->NewPage();
        dm->SetCurrentPage(page);
    }
    return page;
}

void TfmVDBD::AddError(const QString& text)
{
    tlErrors->addItem(text);
    if (tlErrors->isHidden()) {
        tlErrors->show();
        // The pane opens low under the canvas.
        // Sizes are shares of the splitter's height, also before it is laid out.
        spErrors->setSizes({1000, 150});
    }
}

QString TfmVDBD::UniquePageName(const QString& name, int number) const
{
    for (int n = number;; ++n) {
        const QString candidate = n < 1 ? name : name + QStringLiteral(" - ") + QString::number(n);
        bool taken = false;
        for (int i = 0; i < dm->PageCount() && !taken; ++i)
            taken = dm->Page(i)->Name() == candidate;
        if (!taken)
            return candidate;
    }
}

TvDBDCustomModelPage* TfmVDBD::AddPage()
{
    const QString name = UniquePageName(vDBDDefaultPageName(), 0);
    TvDBDCustomModelPage* page = dm->NewPage();
    page->SetName(name);
    dm->SetCurrentPage(page);
    SyncTabs();
    return page;
}

void TfmVDBD::DeletePage(TvDBDCustomModelPage* page)
{
    if (page && dm->IndexOfPage(page) >= 0)
        dm->DeletePage(page);
    if (dm->PageCount() == 0)
        dm->SetCurrentPage(dm->NewPage());
    else if (!dm->CurrentPage())
        dm->SetCurrentPage(dm->Page(0));
    SyncTabs();
}

void TfmVDBD::DeleteAllPages()
{
    dm->ClearPages();
    dm->SetCurrentPage(dm->NewPage());
    SyncTabs();
}

// ---- Keyboard and search ----

bool TfmVDBD::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Main && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && !IncSearchOn() && dm->CurrentPage()) {
        DeleteSelection();
        return true;
    }
    if (FNavigator && watched == FNavigator->viewport() && event->type() == QEvent::MouseButtonRelease) {
        NavigatorClicked(static_cast<QMouseEvent*>(event)->position().toPoint());
        return false;
    }
    if (watched == teIncSearch) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            SetIncSearch(false);
            return true;
        }
        if (event->type() == QEvent::FocusOut && IncSearchOn() &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            QTimer::singleShot(0, this, [this] { SetIncSearch(false); });
    }
    return TfmBaseDBDependTool::eventFilter(watched, event);
}

int TfmVDBD::DeleteSelection()
{
    TvDBDCustomModelPage* page = dm->CurrentPage();
    if (!page)
        return 0;
    // The box of each selected object: a row stands for its box.
    auto boxOf = [](TvDBDFloatObject* object) -> TvDBDCustomItemsList* {
        for (TvDBDFloatObject* o = object; o; o = o->Parent())
            if (auto* box = qobject_cast<TvDBDCustomItemsList*>(o))
                return box;
        return nullptr;
    };
    std::vector<TvDBDCustomItemsList*> boxes;
    for (int i = page->SelectedCount() - 1; i >= 0; --i)
        if (TvDBDCustomItemsList* box = boxOf(page->Selection(i)))
            if (box->Visible() && std::find(boxes.begin(), boxes.end(), box) == boxes.end())
                boxes.push_back(box);
    if (boxes.empty())
        return 0;
    const bool record = !dm->UndoDisabled;
    page->ClearSelection();
    dm->SetUndoGrouping(true);
    for (TvDBDCustomItemsList* box : boxes) {
        if (record) {
            dm->RecordUndo(box);
            box->SetVisible(false);
        } else {
            box->Free();
        }
    }
    dm->SetUndoGrouping(false);
    Main->viewport()->update();
    return int(boxes.size());
}

void TfmVDBD::SetIncSearch(bool on)
{
    QWidget* row = teIncSearch->parentWidget();
    if (on == row->isVisible() && on == bbIncSearch->isChecked())
        return;
    bbIncSearch->setChecked(on);
    if (on) {
        teIncSearch->clear();
        row->show();
        teIncSearch->setFocus();
        return;
    }
    row->hide();
    if (isVisible())
        Main->setFocus();
}

bool TfmVDBD::IncSearchOn() const { return teIncSearch->parentWidget()->isVisible() || bbIncSearch->isChecked(); }

// ---- Extract Metadata ----

QStringList TfmVDBD::DiagramTableNames() const
{
    QStringList names;
    for (int p = 0; p < dm->PageCount(); ++p)
        for (TvDBDCustomItemsList* box : vDBDPageItems(dm->Page(p)))
            if (qobject_cast<TvDBDTable*>(box) && !names.contains(box->Name()))
                names << box->Name();
    names.sort();
    return names;
}

bool TfmVDBD::ExtractMetadata()
{
    TIFDatabase* db = IFDatabase();
    const QStringList tables = DiagramTableNames();
    if (!db || tables.isEmpty())
        return false;
    // A fresh owner-only file: a fixed name in the shared folder could be planted or read.
    QString fileName;
    {
        QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/diagram-XXXXXX.sql"));
        temp.setAutoRemove(false);
        if (!temp.open() || !temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            const QString text = Loc("sFileWriteError", "File write error!");
            OnShowError ? OnShowError(text) : void(QMessageBox::critical(this, windowTitle(), text));
            return false;
        }
        fileName = temp.fileName();
    }
    std::shared_ptr<TIFDatabase> copy = CopyForReading(db);
    auto extractor = std::make_shared<TIFMetaData>();
    auto work = [copy, db, extractor, tables, fileName] {
        TIFDatabase* source = copy ? copy.get() : db;
        if (copy) {
            copy->RaiseConnectErrors = true;
            copy->Connect();
        }
        try {
            extractor->SetDatabase(source);
            extractor->Tables = tables;
            extractor->Charset = ctUtf8;
            extractor->WriteByteOrderMark = false;
            QFile file(fileName);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw Exception(file.errorString());
            extractor->ExtractMetadata(&file);
        } catch (...) {
            if (copy && copy->GetConnected())
                copy->Disconnect();
            throw;
        }
        if (copy)
            copy->Disconnect();
    };
    auto cancel = [copy, db, extractor] {
        extractor->Aborted = true;
        if (TpFIBDatabase* fib = (copy ? copy.get() : db)->GetFIBDatabase())
            fib->CancelOperation();
    };
    bool done = false;
    try {
        const QString text = Loc("sExtractingMetadata", "Extracting metadata...");
        done = copy ? RunServerWork(work, cancel, this, kReadWaitDelayMs, text)
                    : RunModelWork(db, work, cancel, this, kReadWaitDelayMs, text);
    } catch (const std::exception& e) {
        QFile::remove(fileName);
        if (extractor->Aborted.load())
            return false;
        const QString text = QString::fromUtf8(e.what());
        OnShowError ? OnShowError(text) : void(QMessageBox::critical(this, windowTitle(), text));
        return false;
    }
    if (!done || extractor->Aborted.load()) {
        QFile::remove(fileName);
        return false;
    }
    if (OnScriptExtracted) {
        OnScriptExtracted(fileName);
        return true;
    }
    // A new script window without a database, named as new.
    const TFormCreator* creator = FindFormCreator(creators::kOpenSQLScriptWindow);
    if (!creator || !*creator)
        return false;
    QObject request;
    request.setProperty("Name", fileName);
    request.setProperty("Charset", static_cast<int>(ctUtf8));
    request.setProperty("Untitled", true);
    (*creator)(&request);
    return true;
}

// ---- Changes made elsewhere ----

void TfmVDBD::ObjectChanged(const QString& objectName, const QString& subObjectName, int32_t objectKind,
                            int32_t subObjectKind, QObject* sender, const QString& newName)
{
    TfmBaseDBDependTool::ObjectChanged(objectName, subObjectName, objectKind, subObjectKind, sender, newName);
    const bool undo = dm->UndoDisabled;
    dm->UndoDisabled = true;
    for (int p = 0; p < dm->PageCount(); ++p) {
        TvDBDCustomModelPage* page = dm->Page(p);
        if (objectKind == ogTables) {
            TvDBDTable* box = dm->FindTable(page, objectName);
            if (!box)
                continue;
            if (subObjectKind == ogIndices || subObjectKind == ogFields)
                box->RefreshAttributes();
            else if (subObjectKind == ogForeignKeys)
                box->RefreshRelations();
            else if (!dm->TableExists(objectName))
                box->Free();
        } else if (objectKind == ogViews || objectKind == ogProcedures || objectKind == ogFunctions) {
            TvDBDCustomItemsList* box = objectKind == ogViews        ? static_cast<TvDBDCustomItemsList*>(dm->FindView(page, objectName))
                                        : objectKind == ogProcedures ? static_cast<TvDBDCustomItemsList*>(dm->FindProcedure(page, objectName))
                                                                     : static_cast<TvDBDCustomItemsList*>(dm->FindFunction(page, objectName));
            if (!box)
                continue;
            TIFDatabase* db = IFDatabase();
            auto* items = db ? qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(GetGroupObjectKind(objectKind)))
                             : nullptr;
            if (items && !items->FindByName(objectName.toUtf8(), -1))
                box->Free();
            else
                box->RefreshAll();
        }
    }
    dm->UndoDisabled = undo;
    Main->viewport()->update();
    const int32_t kind = GetGroupObjectKind(objectKind);
    if (kind != nkNone && FObjectList->IsKindShown(kind))
        FObjectList->Refresh(true);
}

void TfmVDBD::ObjectRenamed(const TExplorerObject* oldObject, const TExplorerObject* newObject)
{
    if (!oldObject || !newObject || !GetDatabase() || oldObject->Database != GetDatabase())
        return;
    const bool column = oldObject->Kind == nkField;
    const QString owner = column ? oldObject->ParentName : oldObject->Name;
    const bool undo = dm->UndoDisabled;
    dm->UndoDisabled = true;
    for (int p = 0; p < dm->PageCount(); ++p) {
        TvDBDCustomModelPage* page = dm->Page(p);
        for (TvDBDCustomItemsList* box : {static_cast<TvDBDCustomItemsList*>(dm->FindTable(page, owner)),
                                          static_cast<TvDBDCustomItemsList*>(dm->FindView(page, owner)),
                                          static_cast<TvDBDCustomItemsList*>(dm->FindProcedure(page, owner))}) {
            if (!box)
                continue;
            if (!column) {
                box->SetName(newObject->Name);
                continue;
            }
            for (int i = 0; i < box->Items().Count(); ++i)
                if (TvDBDCustomItem* row = box->GetItem(i); row && row->AttrName() == oldObject->Name)
                    row->SetAttrName(newObject->Name);
        }
    }
    dm->UndoDisabled = undo;
    Main->viewport()->update();
}

// ---- Diagram files ----

QByteArray TfmVDBD::GetDiagramText() const { return vDBDSaveDiagramFile(*dm); }

void TfmVDBD::TakeSavedText() { FSavedText = GetDiagramText(); }

bool TfmVDBD::CheckSaved()
{
    if (!HasUnsavedChanges())
        return true;
    const QString text = Loc("sDiagramChanged", "The diagram has been changed.") + QLatin1Char(' ') +
                         Loc("sSaveChanges", "Save changes?");
    int answer = mrNo;
    if (OnAskSaveChanges)
        answer = OnAskSaveChanges(text);
    else
        answer = QMessageBox::question(this, windowTitle(), text,
                                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) ==
                         QMessageBox::Yes
                     ? mrYes
                     : mrNo;
    if (answer == mrCancel)
        return false;
    return answer != mrYes || SaveDiagram();
}

void TfmVDBD::NewDiagram()
{
    dm->ClearPages();
    dm->SetCurrentPage(dm->NewPage());
    FFileName.clear();
    tlErrors->clear();
    tlErrors->hide();
    SyncTabs();
    TakeSavedText();
    UpdateCaption();
}

bool TfmVDBD::OpenDiagram(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString text = Loc("sCannotOpenFile", "Cannot open file \"%1\"").arg(fileName);
        OnShowError ? OnShowError(text) : void(QMessageBox::critical(this, windowTitle(), text));
        return false;
    }
    const QByteArray bytes = file.readAll();
    auto showError = [this](const QString& text) {
        OnShowError ? OnShowError(text) : void(QMessageBox::critical(this, windowTitle(), text));
    };
    // The older form carries a change history ahead of the diagram; a bad one leaves all as it was.
    QByteArray historyBytes, diagramBytes = bytes;
    std::unique_ptr<TIFProject> history;
    try {
        if (vDBDReadProjectForm(bytes, fileName, historyBytes, diagramBytes)) {
            history.reset(CreateMetaObject<TIFProject>(nullptr));
            // Bound first: binding empties the recorded drops.
            if (TIFDatabase* db = IFDatabase())
                history->Assign(db);
            QBuffer stream(&historyBytes);
            stream.open(QIODevice::ReadOnly);
            // The drops the file recorded are steps Undo takes back.
            history->LoadFromStream(stream, true);
        }
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
        return false;
    }
    tlErrors->clear();
    tlErrors->hide();
    // The boxes read their columns from the table collection, read once for the whole diagram.
    if (IFDatabase() && !ReadCollections({ifobTable, ifobView, ifobProcedure}))
        return false;
    try {
        dm->DeferRelations = true;
        dm->LoadFromBytes(diagramBytes, fileName);
        dm->DeferRelations = false;
    } catch (const std::exception& e) {
        dm->DeferRelations = false;
        showError(QString::fromUtf8(e.what()));
        return false;
    }
    if (history)
        BindHistory(std::move(history));
    if (!dm->CurrentPage() && dm->PageCount() > 0)
        dm->SetCurrentPage(dm->Page(0));
    FFileName = fileName;
    SyncTabs();
    TakeSavedText();
    // Objects left out for not being in the database make the diagram differ from its file.
    if (tlErrors->count() > 0)
        FSavedText.clear();
    UpdateCaption();
    UpdateChangeActions();
    return true;
}

void TfmVDBD::ExecuteOpen()
{
    if (!CheckSaved())
        return;
    const QString name = OnAskOpenFile
                             ? OnAskOpenFile(FFileName)
                             : QFileDialog::getOpenFileName(
                                   this, QString(), FFileName,
                                   Loc("sDiagramOpenFilter",
                                       "Dunmere for Interbase/Firebird diagrams (*.ibd *.ddg);;All files (*)"));
    if (!name.isEmpty())
        OpenDiagram(name);
}

bool TfmVDBD::SaveDiagram()
{
    if (FFileName.isEmpty())
        return SaveDiagramAs();
    const QByteArray text = GetDiagramText();
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        const QString message = Loc("sCannotWriteFile", "Cannot write file \"%1\"").arg(FFileName);
        OnShowError ? OnShowError(message) : void(QMessageBox::critical(this, windowTitle(), message));
        return false;
    }
    FSavedText = text;
    StoreDiagramName();
    UpdateCaption();
    return true;
}

QString TfmVDBD::ProposedFileName() const
{
    if (!FFileName.isEmpty())
        return FFileName;
    // "Diagram" and the smallest number whose file is not in the current folder yet.
    for (int n = 1;; ++n) {
        const QString stem = QStringLiteral("Diagram%1").arg(n);
        if (!QFileInfo::exists(stem + QStringLiteral(".ddg")))
            return stem;
    }
}

bool TfmVDBD::SaveDiagramAs()
{
    const QString proposal = ProposedFileName();
    QString name = OnAskSaveFile
                       ? OnAskSaveFile(proposal)
                       : QFileDialog::getSaveFileName(
                             this, QString(), proposal,
                             Loc("sDiagramSaveFilter", "Dunmere diagram (*.ddg);;All files (*)"));
    if (name.isEmpty())
        return false;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".ddg");
    const QString previous = FFileName;
    FFileName = name;
    if (SaveDiagram())
        return true;
    FFileName = previous;
    UpdateCaption();
    return false;
}

bool TfmVDBD::FormCloseQuery()
{
    // The name is kept even for an untitled diagram, so that the next opening starts empty.
    StoreDiagramName();
    return CheckSaved();
}

// ---- Database objects ----

bool TfmVDBD::ReadCollections(const QList<int>& kinds)
{
    TIFDatabase* db = IFDatabase();
    if (!db)
        return false;
    std::shared_ptr<TIFDatabase> copy = CopyForReading(db);
    if (!copy)
        return ReadCollectionsInPlace(kinds);
    uint32_t mask = 0;
    for (int kind : kinds)
        mask |= 1u << kind;
    // Cancel stops the reads between rows and the statement on the server; the copy goes with
    // its attachment and the window's objects stay as they were.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    if (OnPrivateCopy)
        OnPrivateCopy(copy.get(), true);
    struct TCopyEnd {
        TfmVDBD* Window;
        TIFDatabase* Copy;
        ~TCopyEnd()
        {
            if (Window->OnPrivateCopy)
                Window->OnPrivateCopy(Copy, false);
        }
    } copyEnd{this, copy.get()};
    const bool read = RunServerWork(
        [copy, kinds, mask, stop] {
            TRefreshCancelScope scope(stop.get());
            copy->RaiseConnectErrors = true;
            copy->ClearOnDisconnect = false;
            try {
                copy->Connect();
                // Listeners of the copy's collections still hear of each row; a cancel stops
                // the read after its row.
                QHash<TRefreshableMetaCollection*, std::function<void(QObject*, bool&)>> listeners;
                for (int kind : kinds)
                    if (auto* target = dynamic_cast<IRefreshTarget*>(copy->GetObjectCollection(kind)))
                        if (target->Notifications().OnItemReloaded)
                            listeners.insert(copy->GetObjectCollection(kind), target->Notifications().OnItemReloaded);
                TIFDatabase::TRefreshHandlers handlers;
                handlers.OnItemReloaded = [&listeners, stop](TRefreshableMetaCollection* collection, QObject* item,
                                                             bool& halt) {
                    if (auto it = listeners.constFind(collection); it != listeners.constEnd())
                        it.value()(item, halt);
                    if (stop->load())
                        halt = true;
                };
                if (!stop->load())
                    copy->RefreshObjects(mask, 0, false, handlers);
                if (auto* procedures = qobject_cast<TIFProcedures*>(copy->GetObjectCollection(ifobProcedure));
                    procedures && (mask & (1u << ifobProcedure)))
                    ReadParameters(procedures, stop.get());
            } catch (...) {
                if (copy->GetConnected())
                    copy->Disconnect();
                if (stop->load())
                    return;
                throw;
            }
            copy->Disconnect();
        },
        [copy, stop] {
            stop->store(true);
            if (TpFIBDatabase* fib = copy->GetFIBDatabase())
                fib->CancelOperation();
        },
        this, kReadWaitDelayMs, Loc("sRefreshingDatabase", "Refreshing database..."));
    if (!read || stop->load())
        return false;
    MergeObjects(db, copy.get(), mask);
    return true;
}

std::shared_ptr<TIFDatabase> TfmVDBD::CopyForReading(TIFDatabase* database)
{
    // A project, or a database that is not attached, is read where it is.
    if (qobject_cast<TIFProject*>(database) || !database->GetConnected() || database->IsOffline())
        return {};
    std::unique_ptr<TMetaDatabase> copy(database->NewOfSameClass());
    auto* typed = qobject_cast<TIFDatabase*>(copy.get());
    if (!typed)
        return {};
    copy->AssignSettings(database);
    copy->ClearModifications(false);
    if (copy->GetLoginPromptSetting()) {
        // The attachment's login, lent from memory.
        copy->SetLogin(database->GetLogin());
        copy->SetPassword(database->GetPassword());
        copy->SetLoginPrompt(false);
    }
    copy.release();
    return std::shared_ptr<TIFDatabase>(typed);
}

void TfmVDBD::ReadParameters(TIFProcedures* procedures, const std::atomic<bool>* stop)
{
    // Parameters the bulk read left out are read here, not on the GUI thread.
    for (int32_t i = 0; i < procedures->Count() && !(stop && stop->load()); ++i)
        for (TIFParameters* list : {procedures->GetItem(i)->GetInputParameters(),
                                    procedures->GetItem(i)->GetOutputParameters(), procedures->GetItem(i)->GetVariables()})
            if (list)
                list->CheckRefreshLong();
}

void TfmVDBD::MergeObjects(TIFDatabase* database, TIFDatabase* source, uint32_t kinds)
{
    // The window's objects change only while no worker reads the database's model; the GUI
    // thread never blocks on that lock, it keeps painting and comes back for it.
    std::unique_lock<std::recursive_mutex> model(ModelLock(database), std::try_to_lock);
    while (!model.owns_lock()) {
        QEventLoop loop;
        QTimer::singleShot(kMergeRetryMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        model.try_lock();
    }
    database->AssignObjects(source, kinds);
    // The objects came from the server: none of them waits to be created.
    for (int bit = 0; bit < 32; ++bit)
        if (kinds & (1u << bit))
            if (TRefreshableMetaCollection* collection = database->GetObjectCollection(bit))
                collection->ClearModifications(false);
}

bool TfmVDBD::ReadCollectionsInPlace(const QList<int>& kinds)
{
    TIFDatabase* db = IFDatabase();
    QList<TRefreshableMetaCollection*> collections;
    for (int kind : kinds)
        if (TRefreshableMetaCollection* c = db->GetObjectCollection(kind))
            collections << c;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    return RunModelWork(
        db,
        [collections, stop] {
            TRefreshCancelScope scope(stop.get());
            for (TRefreshableMetaCollection* c : collections) {
                if (stop->load())
                    return;
                c->Refresh();
                if (auto* procedures = qobject_cast<TIFProcedures*>(c))
                    ReadParameters(procedures, stop.get());
            }
        },
        [db, stop] {
            stop->store(true);
            if (TpFIBDatabase* fib = db->GetFIBDatabase())
                fib->CancelOperation();
        },
        this, kReadWaitDelayMs, Loc("sRefreshingDatabase", "Refreshing database..."));
}

int TfmVDBD::ReverseEngineer()
{
    TIFDatabase* db = IFDatabase();
    if (!db)
        return 0;
    if (!ReadCollections({ifobTable, ifobView, ifobProcedure}))
        return -1;
    TvDBDCustomModelPage* page = PrepareTargetPage(true);
    std::vector<TvDBDFloatObject*> added;
    const QStringList tableNames = dm->GetTablesList ? [&] {
        QStringList s;
        dm->GetTablesList(dm, s);
        return s;
    }() : QStringList();
    QStringList viewNames, procNames;
    if (dm->GetViewsList)
        dm->GetViewsList(dm, viewNames);
    if (dm->GetProcsList)
        dm->GetProcsList(dm, procNames);
    dm->BeginUpdate();
    dm->DeferRelations = true;
    for (const QString& name : tableNames)
        if (TvDBDTable* box = dm->AddNewTable(page, name, &tableNames))
            added.push_back(box);
    for (const QString& name : viewNames)
        if (TvDBDView* box = dm->AddNewView(page, name, &viewNames))
            added.push_back(box);
    for (const QString& name : procNames)
        if (TvDBDStoredProc* box = dm->AddNewProcedure(page, name, &procNames))
            added.push_back(box);
    dm->DeferRelations = false;
    {
        const bool undo = dm->UndoDisabled;
        dm->UndoDisabled = true;
        for (int i = 0; i < page->ObjectCount(); ++i)
            if (auto* box = qobject_cast<TvDBDBaseTable*>(page->Objects(i)))
                box->RefreshRelations();
        dm->UndoDisabled = undo;
    }
    dm->EndUpdate();
    page->SetName(QString::fromUtf8(db->GetAlias()));
    page->Arrange(added);
    if (!added.empty()) {
        if (Main->GetFitZoom() >= 100)
            Main->SetZoom(100);
        else
            Main->ZoomToFit();
    }
    SyncTabs();
    FObjectList->Refresh(false);
    const QString text = FormatString(Loc("sObjsAddedFmt", "%d object(s) added"), {int(added.size())});
    OnInformation ? OnInformation(text) : void(QMessageBox::information(this, windowTitle(), text));
    return int(added.size());
}

int TfmVDBD::PlaceTables(const QStringList& names, QPoint point)
{
    QList<QPair<int32_t, QString>> objects;
    for (const QString& name : names)
        objects.append({kTableKind, name});
    return PlaceObjects(objects, point);
}

int TfmVDBD::PlaceObjects(const QList<QPair<int32_t, QString>>& objects, QPoint point)
{
    TvDBDCustomModelPage* page = dm->CurrentPage();
    if (!page || objects.isEmpty())
        return 0;
    if (IFDatabase() && !ReadCollections({ifobTable, ifobView, ifobProcedure}))
        return 0;
    int placed = 0;
    page->ClearSelection();
    dm->SetUndoGrouping(true);
    struct TEndGroup {
        TvDBDModel* Model;
        ~TEndGroup() { Model->SetUndoGrouping(false); }
    } endGroup{dm};
    for (const auto& [kind, name] : objects) {
        TvDBDCustomItemsList* box = PlaceOne(page, kind, name, point);
        if (!box)
            continue;
        box->SetSelected(true);
        point.setX(point.x() + box->WidthL() + kRowGap);
        ++placed;
    }
    return placed;
}

TvDBDCustomItemsList* TfmVDBD::FindBox(TvDBDCustomModelPage* page, int32_t kind, const QString& name) const
{
    if (kind == kTableKind)
        return dm->FindTable(page, name);
    if (kind == kViewKind)
        return dm->FindView(page, name);
    if (kind == kProcedureKind)
        return dm->FindProcedure(page, name);
    return nullptr;
}

TvDBDCustomItemsList* TfmVDBD::PlaceOne(TvDBDCustomModelPage* page, int32_t kind, const QString& name, QPoint point)
{
    TvDBDCustomItemsList* box = FindBox(page, kind, name);
    if (!box) {
        if (kind == kTableKind)
            box = dm->AddTable(page, name, point);
        else if (kind == kViewKind)
            box = dm->AddView(page, name, point);
        else if (kind == kProcedureKind)
            box = dm->AddProcedure(page, name, point);
    }
    if (!box)
        return nullptr;
    if (!box->Visible())
        box->ShowAt(point);
    if (box->GetBasePoint() != point)
        box->MoveTo(point);
    return box;
}

QPoint TfmVDBD::FreePlace(TvDBDCustomModelPage* page, const TvDBDFloatObject* ignored) const
{
    const TvDBDRect visible = Main->GetVisibleRectL();
    TvDBDCustomModelOptions* options = page->Options();
    const int gx = qMax(1, options ? options->GetGridXSize() : 1);
    const int gy = qMax(1, options ? options->GetGridYSize() : 1);
    const bool snap = options && options->GetSnapToGrid();
    auto snapped = [page, snap](const QPoint& p) {
        QPoint q = p;
        if (snap)
            page->SnapPoint(p, q);
        return q;
    };
    std::vector<TvDBDRect> taken;
    for (TvDBDCustomItemsList* box : vDBDPageItems(page))
        if (box != ignored && box->Visible())
            taken.push_back(box->GetObjRect());
    if (!taken.empty()) {
        // Rows from one grid step below the visible top, each from one step right of its left.
        for (int y = visible.Top + gy; y < visible.Bottom; y += gy)
            for (int x = visible.Left + gx; x < visible.Right;) {
                const QPoint p = snapped(QPoint(x, y));
                const TvDBDRect probe(p.x(), p.y(), p.x() + kFreePlaceProbe, p.y() + kFreePlaceProbe);
                const TvDBDRect* hit = nullptr;
                for (const TvDBDRect& r : taken)
                    if (r.Left < probe.Right && probe.Left < r.Right && r.Top < probe.Bottom && probe.Top < r.Bottom) {
                        hit = &r;
                        break;
                    }
                if (!hit)
                    return p;
                // Past the box in the way, at least one grid step on.
                x = qMax(x + gx, hit->Right + gx);
            }
    }
    return snapped(QPoint(visible.Left + gx, visible.Top + gy));
}

TvDBDCustomItemsList* TfmVDBD::PlaceNode(TcxTreeListNode* node)
{
    TvDBDCustomModelPage* page = dm->CurrentPage();
    TExplorerObject* object = node ? TObjectListController::NodeObject(node) : nullptr;
    if (!page || !object || object->Database != GetDatabase() ||
        (object->Kind != kTableKind && object->Kind != kViewKind && object->Kind != kProcedureKind))
        return nullptr;
    const QPoint at = FreePlace(page, FindBox(page, object->Kind, object->Name));
    if (IFDatabase() && !ReadCollections({ifobTable, ifobView, ifobProcedure}))
        return nullptr;
    TvDBDCustomItemsList* box = PlaceOne(page, object->Kind, object->Name, at);
    if (!box)
        return nullptr;
    page->ClearSelection();
    box->SetSelected(true);
    box->ScrollIntoView();
    return box;
}

QList<QPair<int32_t, QString>> TfmVDBD::DraggedObjects(QObject* source) const
{
    QList<QPair<int32_t, QString>> objects;
    auto* list = qobject_cast<TcxTreeList*>(source);
    if (!list || !GetDatabase())
        return objects;
    QList<TcxTreeListNode*> nodes = list->Selections();
    if (nodes.isEmpty() && list->FocusedNode())
        nodes << list->FocusedNode();
    // A folder of the own list gives its objects.
    for (int i = 0; i < nodes.size(); ++i)
        if (list == tlObjects && !TObjectListController::NodeObject(nodes[i]))
            for (int c = 0; c < nodes[i]->Count(); ++c)
                nodes << nodes[i]->Items(c);
    for (TcxTreeListNode* node : nodes) {
        TExplorerObject* object = TObjectListController::NodeObject(node);
        if (!object || (object->Kind != kTableKind && object->Kind != kViewKind && object->Kind != kProcedureKind))
            continue;
        // Nodes of another database's branch are refused.
        if (object->Database != GetDatabase())
            continue;
        const QPair<int32_t, QString> entry{object->Kind, object->Name};
        if (!objects.contains(entry))
            objects << entry;
    }
    return objects;
}

bool TfmVDBD::CanvasDragOver(QObject* source) const
{
    return dm->CurrentPage() && !DraggedObjects(source).isEmpty();
}

int TfmVDBD::CanvasDrop(QObject* source, const QPoint& clientPos)
{
    const QList<QPair<int32_t, QString>> objects = DraggedObjects(source);
    if (objects.isEmpty() || !dm->CurrentPage() || !Main->ViewPort())
        return 0;
    QPoint at;
    Main->ViewPort()->ClientToLogical(clientPos, at);
    return PlaceObjects(objects, at);
}

// ---- Creators ----

void InstallDesignerCreators()
{
    auto create = [](QObject*) -> QObject* { return CreateForm<TfmVDBD>(); };
    RegisterFormCreator(creators::kCreateDesigner, create);
    RegisterFormCreator(DatabaseWindowCreatorName(dwkDesigner), create);
    vDBDInstallPrintLayout();
}

void RemoveDesignerCreators()
{
    UnregisterFormCreator(creators::kCreateDesigner);
    UnregisterFormCreator(DatabaseWindowCreatorName(dwkDesigner));
}

} // namespace harlock
