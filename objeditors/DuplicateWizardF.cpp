/*
 * Walks the user from a source database to an object, a target database and a new name, then shows
 * the definition of the copy on the finish page. Choices cascade: accepting a database fills the
 * kinds, the chosen kind fills the object list, and accepting an object settles the target and
 * proposes a name. Leaving a page with Next runs its acceptance step, and a refused step keeps the
 * page. FDirty records that the definition no longer matches the choices, so the text is rebuilt
 * when the user moves on. A derived wizard supplies the definition text and reports success, after
 * which the explorer is refreshed and can open the new object.
 */
#include "objeditors/DuplicateWizardF.h"

#include "explorer/BaseSelObjectF.h"
#include "platform/DeferredDeleteHold.h"
#include "explorer/DBExplorerF.h"
#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaNamedItems.h"
#include "metamodel/core/RefreshableCollection.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/BaseServer.h"
#include "servers/IFObjectPaths.h"
#include "servers/IFServer.h"
#include "settings/BaseOptions.h"
#include "settings/IBOptions.h"
#include "ibmodel/IBLightLists.h"
#include "shell/BaseDBDependF.h"
#include "shell/ModelRead.h"
#include "shell/GlobalDm.h"
#include "shell/ImagesDm.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/frames/ObjectKindImages.h"
#include "shell/wizards/dnWInfoPanel.h"
#include "sqleditor/EditFm.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Data roles on the items of lvDupl: the node kind the item was listed under, and the owning
// table's name, empty for an object without one. AcceptSourceObject reads both back, so whatever
// fills the list must set them.
constexpr int KindRole = Qt::UserRole + 1;
constexpr int OwnerRole = Qt::UserRole + 2;

QIcon KindIcon(int32_t nodeKind, bool large)
{
    return ObjectListIcon(nodeKind, large);
}

// The buddy matters for texts with an ampersand: QLabel turns it into a shortcut that focuses the
// buddy, and without a buddy it shows the character as it is.
QLabel* Label(QWidget* parent, const char* name, const QString& text, QWidget* buddy = nullptr)
{
    auto* label = Named(name, new QLabel(text, parent));
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

QLabel* TitleLabel(QWidget* parent, const char* name, const QString& text)
{
    QLabel* title = Label(parent, name, text);
    // A QLabel leaves its background to the parent by default, so without this the Window colour
    // set below would not be painted.
    title->setAutoFillBackground(true);
    QPalette palette = title->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Mid));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::BrightText));
    title->setPalette(palette);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    title->setContentsMargins(4, 2, 4, 2);
    return title;
}

} // namespace

TfmDuplicateWizard::TfmDuplicateWizard(QWidget* parent) : TfmWizard(parent)
{
    setObjectName(QStringLiteral("fmDuplicateWizard"));
    setWindowTitle(Loc("sDuplicateObjectWizard", "Duplicate Object Wizard"));
    setSizeGripEnabled(true);
    resize(590, 399);
    wipWizard->SetCaption(Loc("sDuplicateObject", "Duplicate Object"));
    SetWizardPicture(QStringLiteral("edit-copy"));

    laWelcome->setText(Loc("sDuplWelcome",
                           "Welcome to the Duplicate Object Wizard!\r\nThis wizard allows you to create a new "
                           "database object with the same properties as one of the existing objects has."));
    laWill->setText(Loc("sDuplWill", "This wizard will request the source object, the name of the new object, "
                                     "generate the SQL statement for creating the new object, and execute this "
                                     "statement."));
    // The cast is unchecked: the base wizard has to lay this page out with a QVBoxLayout. The
    // finish page below relies on the same.
    auto* begin = static_cast<QVBoxLayout*>(tsBegin->layout());
    cbSourceDB = Named("cbSourceDB", new QComboBox(tsBegin));
    // The label goes in at position 2 and the combo box at 3, so they end up directly under each
    // other and whatever followed moves down.
    begin->insertWidget(2, Label(tsBegin, "laSourceDB", Loc("sSourceDatabase", "&Source database"), cbSourceDB));
    begin->insertWidget(3, cbSourceDB);

    // The objects page.
    tsSourceObjects = new QWidget;
    tsSourceObjects->setObjectName(QStringLiteral("tsSourceObjects"));
    auto* objects = new QVBoxLayout(tsSourceObjects);
    auto* kindRow = new QHBoxLayout;
    cbObjects = Named("cbObjects", new QComboBox(tsSourceObjects));
    kindRow->addWidget(Label(tsSourceObjects, "laObjects", Loc("sObjects", "&Objects"), cbObjects));
    kindRow->addWidget(cbObjects, 1);
    bbIcons = Named("bbIcons", new QToolButton(tsSourceObjects));
    bbIcons->setText(Loc("sIcons", "Icons"));
    bbIcons->setCheckable(true);
    bbList = Named("bbList", new QToolButton(tsSourceObjects));
    bbList->setText(Loc("sList", "List"));
    bbList->setCheckable(true);
    // A QButtonGroup is exclusive by default, so checking one of the two style buttons unchecks
    // the other.
    auto* style = new QButtonGroup(this);
    style->addButton(bbIcons);
    style->addButton(bbList);
    kindRow->addWidget(bbIcons);
    kindRow->addWidget(bbList);
    objects->addLayout(kindRow);
    tpObjType = TitleLabel(tsSourceObjects, "tpObjType", QStringLiteral(" Tables"));
    objects->addWidget(tpObjType);
    lvDupl = Named("lvDupl", new QListWidget(tsSourceObjects));
    lvDupl->setSelectionMode(QAbstractItemView::SingleSelection);
    lvDupl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvDupl->setMovement(QListView::Static);
    objects->addWidget(lvDupl, 1);
    InsertPage(tsSourceObjects, Loc("sDuplSelectObject", "Select the object to duplicate"));

    // The new-object page.
    tsNewObjectParam = new QWidget;
    tsNewObjectParam->setObjectName(QStringLiteral("tsNewObjectParam"));
    auto* params = new QVBoxLayout(tsNewObjectParam);
    paDbName = Named("paDbName", new QWidget(tsNewObjectParam));
    auto* dbName = Unpadded(new QVBoxLayout(paDbName));
    cbTargetDB = Named("cbTargetDB", new QComboBox(paDbName));
    dbName->addWidget(Label(paDbName, "laTargetDB", Loc("sTargetDatabase", "&Target database"), cbTargetDB));
    dbName->addWidget(cbTargetDB);
    params->addWidget(paDbName);
    edName = Named("edName", new QLineEdit(tsNewObjectParam));
    // The limit counts UTF-16 units of the typed text, not the UTF-8 bytes that the name lookups
    // pass on.
    edName->setMaxLength(63);
    params->addWidget(Label(tsNewObjectParam, "laName", Loc("sNewObjectName", "&New object name"), edName));
    params->addWidget(edName);
    paTableOptions = Named(
        "paTableOptions", new QGroupBox(Loc("sTableOptions", " Table options "), tsNewObjectParam));
    auto* tableOptions = new QVBoxLayout(paTableOptions);
    chCopyData = Named("chCopyData", new QCheckBox(Loc("sCopyData", "Copy &data"), paTableOptions));
    tableOptions->addWidget(chCopyData);
    params->addWidget(paTableOptions);
    params->addStretch();
    InsertPage(tsNewObjectParam, Loc("sDuplSelectTarget", "Select the target database and the new object name"));

    // The finish page.
    auto* finish = static_cast<QVBoxLayout*>(tsFinish->layout());
    laReady->hide();
    cbCloseWizard = Named("cbCloseWizard", new QCheckBox(Loc("sCloseWizardAfterDuplicating",
                                                             "Close the Wizard after duplicating"),
                                                         tsFinish));
    cbCloseWizard->setChecked(true);
    cbOpenObject =
        Named("cbOpenObject",
              new QCheckBox(Loc("sOpenObjectWhenFinished", "Open object when finished"), tsFinish));
    cbOpenObject->setChecked(true);
    tpObjectDefinition = TitleLabel(tsFinish, "tpObjectDefinition", Loc("sNewObjectDefinition", "New object definition"));
    EditFrame = Named("EditFrame", new TEditFrame(tsFinish));
    EditFrame->SetReadOnly(true);
    finish->addWidget(cbCloseWizard);
    finish->addWidget(cbOpenObject);
    finish->addWidget(tpObjectDefinition);
    finish->addWidget(EditFrame, 1);

    SetPageComment(0, Loc("sDuplSelectSource", "Select the source database"));
    // The finish page is addressed from the end, because the pages inserted above, and those a
    // derived wizard may insert, shift its index.
    SetPageComment(PageCount() - 1, FinishPageComment());
    SetPageHelpContext(0, 5210);
    SetPageHelpContext(1, 5220);
    SetPageHelpContext(2, 5230);
    SetPageHelpContext(PageCount() - 1, 5240);

    connect(cbSourceDB, &QComboBox::currentIndexChanged, this, [this] { UpdateButtons(); });
    // currentIndexChanged also fires for changes made in code. SetSourceDatabase therefore raises
    // FFilling while it fills this box, and Preset relies on the signal to reload the object list.
    connect(cbObjects, &QComboBox::currentIndexChanged, this, [this] { cbObjectsChange(); });
    connect(lvDupl, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // A double click stands for Next, but obeys the same condition as the button, so it does
    // nothing while Next is disabled.
    connect(lvDupl, &QListWidget::itemDoubleClicked, this, [this] {
        if (buNext->isEnabled())
            Next();
    });
    // clicked comes from the user and not from setChecked, so SetIconView can set both buttons
    // without calling itself again.
    connect(bbIcons, &QToolButton::clicked, this, [this] { SetIconView(true); });
    connect(bbList, &QToolButton::clicked, this, [this] { SetIconView(false); });
    // activated fires for the user's choice and not for setCurrentIndex. Code that moves this box
    // has to call TargetDatabaseChanged itself, as AcceptSourceObject does.
    connect(cbTargetDB, &QComboBox::activated, this, [this] { cbTargetDBChange(); });
    // textChanged also fires when ProposeNewName writes a different name, so a proposed name makes
    // the definition stale just as a typed one does.
    connect(edName, &QLineEdit::textChanged, this, [this] {
        MarkDirty();
        UpdateButtons();
    });
    connect(chCopyData, &QCheckBox::toggled, this, [this] { MarkDirty(); });
}

QString TfmDuplicateWizard::FinishPageComment()
{
    return Loc("sDuplCheckDefinition",
               "Check the new object definition and click the \"Run\" button to create the object");
}

// The view style is kept in the shared tool options, where InitWizard of the next wizard picks it
// up. It is saved whether or not an object was created.
TfmDuplicateWizard::~TfmDuplicateWizard()
{
    if (TBaseToolOptions* tools = ObjectListToolOptions())
        tools->SelectObjectViewStyle = FIconView;
}

void TfmDuplicateWizard::InitWizard()
{
    // The lists are filled before the view style is applied. Without tool options the wizard
    // starts in list style.
    FillDatabaseLists();
    const TBaseToolOptions* tools = ObjectListToolOptions();
    SetIconView(tools && tools->SelectObjectViewStyle);
}

// Offers the registered databases that are connected at this moment; one connected later does not
// appear until the lists are filled again. With no registered collection both boxes stay empty,
// and UpdateButtons then keeps Next disabled on the first page.
void TfmDuplicateWizard::FillDatabaseLists()
{
    cbSourceDB->clear();
    cbTargetDB->clear();
    TIFDatabases* databases = TIFServer::RegisteredDatabases();
    if (!databases)
        return;
    QList<TIFDatabase*> list;
    for (int32_t i = 0; i < databases->Count(); ++i)
        if (TIFDatabase* db = databases->GetItem(i); db && db->GetConnected())
            list << db;
    SetDatabases(list);
}

// Both boxes get the same entries in the same order. The entries carry plain pointers, so a listed
// database has to outlive its entry. The first entry added to an empty box becomes current by
// itself, which already gives both boxes a selection.
void TfmDuplicateWizard::SetDatabases(const QList<TIFDatabase*>& list)
{
    cbSourceDB->clear();
    cbTargetDB->clear();
    const QIcon icon = KindIcon(nkConnectedDatabase, false);
    for (TIFDatabase* db : list) {
        const QVariant value = QVariant::fromValue(static_cast<QObject*>(db));
        // The alias is preferred as the caption; a database without one is shown by its name.
        const QString caption = QString::fromUtf8(db->GetAlias().isEmpty() ? db->GetName() : db->GetAlias());
        cbSourceDB->addItem(icon, caption, value);
        cbTargetDB->addItem(icon, caption, value);
    }
}

// Gives null for a box without a current entry, since its empty data converts to a null pointer;
// callers use that as "nothing chosen".
TIFDatabase* TfmDuplicateWizard::ComboDatabase(const QComboBox* box)
{
    return qobject_cast<TIFDatabase*>(box->currentData().value<QObject*>());
}

// Leaves the selection as it was when the database is not in the box. The change does not emit
// activated, so moving cbTargetDB this way does not update FTargetDatabase.
void TfmDuplicateWizard::SelectDatabase(QComboBox* box, TIFDatabase* database)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).value<QObject*>() == database) {
            box->setCurrentIndex(i);
            return;
        }
}

QString TfmDuplicateWizard::NewName() const
{
    // Surrounding blanks do not count: a field holding just spaces gives an empty name, and
    // UpdateButtons then disables Next.
    return edName->text().trimmed();
}

// Plays the user's steps in code, going as far as the arguments allow: the first page without a
// name, the objects page when the name is not found, the new-name page when the object is
// accepted.
void TfmDuplicateWizard::Preset(TIFDatabase* source, int32_t kind, TIFDatabase* target, const QString& name,
                                const QString& ownerName)
{
    if (source) {
        SelectDatabase(cbSourceDB, source);
        SelectDatabase(cbTargetDB, target ? target : source);
    } else if (cbSourceDB->count() > 0) {
        cbSourceDB->setCurrentIndex(0);
        cbTargetDB->setCurrentIndex(0);
    }
    // Setting a different target beforehand lets TargetDatabaseChanged find nothing new when the
    // object is accepted. Otherwise FTargetDatabase is taken from the combo box at that point.
    if (target && target != source)
        FTargetDatabase = target;
    // The acceptance has to come before the searches below, because it is what fills cbObjects
    // and, through it, lvDupl.
    if (name.isEmpty() || !AcceptSourceDatabase())
        return;
    SetActivePage(pcWizard->indexOf(tsSourceObjects));
    // Kinds are compared by their group, so a node kind that differs from the listed one still
    // finds its entry when both belong to the same group.
    const int32_t group = GetObjectKindGroup(kind);
    for (int i = 0; i < cbObjects->count(); ++i)
        if (GetObjectKindGroup(cbObjects->itemData(i).toInt()) == group) {
            // Changing the index refills lvDupl through cbObjectsChange before this call returns,
            // so the next loop already searches the right kind. If the entry was current already,
            // its list is in place from SetSourceDatabase.
            cbObjects->setCurrentIndex(i);
            break;
        }
    for (int i = 0; i < lvDupl->count(); ++i) {
        QListWidgetItem* item = lvDupl->item(i);
        // Only a sub-object's entry names its owner.
        const QString owner = item->data(OwnerRole).toString();
        // Owners are compared just when both sides have one. With ownerName ORDERS, an entry owned
        // by ORDERS or by nobody matches, while one owned by ITEMS is passed over although its
        // name is equal.
        if (item->text() == name && (ownerName.isEmpty() || owner.isEmpty() || owner == ownerName)) {
            lvDupl->setCurrentItem(item);
            item->setSelected(true);
            break;
        }
    }
    if (lvDupl->currentItem() && AcceptSourceObject())
        SetActivePage(pcWizard->indexOf(tsNewObjectParam));
}

bool TfmDuplicateWizard::RunWizard(TIFDatabase* source, int32_t kind, TIFDatabase* target, const QString& name,
                                   const QString& ownerName)
{
    // Presetting comes before exec, so the dialog opens on the page that Preset reached.
    Preset(source, kind, target, name, ownerName);
    exec();
    // The dialog's own result is not used: success is what a derived wizard reported through
    // SetSuccess, so closing the window after a successful run still counts.
    if (FSuccess)
        AfterSuccess();
    return FSuccess;
}

void TfmDuplicateWizard::UpdateButtons()
{
    // The base goes first because the state of Next is decided here and overrides what it set. A
    // page not named below, such as a details page, gets Next enabled.
    TfmWizard::UpdateButtons();
    QWidget* page = ActivePage();
    bool enabled = true;
    if (page == tsBegin)
        enabled = ComboDatabase(cbSourceDB) != nullptr;
    else if (page == tsSourceObjects)
        enabled = lvDupl->currentItem() && lvDupl->currentItem()->isSelected();
    else if (page == tsNewObjectParam)
        enabled = !NewName().isEmpty();
    buNext->setEnabled(enabled);
}

void TfmDuplicateWizard::PageChanged()
{
    TfmWizard::PageChanged();
    UpdateButtons();
}

// Moves on by calling the base at the end; each early return leaves the user on the same page. A
// standard exception from reading metadata or building the definition is shown as a message and
// also keeps the page.
void TfmDuplicateWizard::aNextExecute()
{
    QWidget* page = ActivePage();
    try {
        if (page == tsBegin) {
            if (!AcceptSourceDatabase())
                return;
        } else if (page == tsSourceObjects) {
            if (!AcceptSourceObject())
                return;
        } else if (page == tsNewObjectParam) {
            if (!CheckNewName())
                return;
            // The definition is built here when the finish page comes next. With a visible details
            // page it waits until that page is left, so that settings made there can enter the
            // text.
            if (FDirty && (!DetailsPage() || !TabVisible(pcWizard->indexOf(DetailsPage())))) {
                QString text;
                GetDefinitionText(text);
                EditFrame->SetText(text);
                // Cleared after the text was built and shown: if GetDefinitionText throws, the
                // flag stays set and the next attempt builds the text again.
                FDirty = false;
            }
        } else if (page == DetailsPage() && FDirty) {
            QString text;
            GetDefinitionText(text);
            EditFrame->SetText(text);
            FDirty = false;
        }
    } catch (const std::exception& error) {
        ErrorMessage(QString::fromUtf8(error.what()));
        return;
    }
    TfmWizard::aNextExecute();
}

// Reloads kinds and objects just when the database differs from the accepted one, so going back
// and pressing Next again keeps the list and its selection. Fails when no database has been
// accepted or the accepted one was destroyed, which clears the QPointer.
bool TfmDuplicateWizard::AcceptSourceDatabase()
{
    TIFDatabase* db = ComboDatabase(cbSourceDB);
    if (db && db != FSourceDatabase) {
        SetSourceDatabase(db);
        FDirty = true;
    }
    if (!FSourceDatabase)
        return false;
    SetTabVisible(pcWizard->indexOf(tsSourceObjects), true);
    return true;
}

// The order written here is the order of the entries in cbObjects. Kinds the database does not
// support are left out, and a null database gives an empty list.
QList<int32_t> TfmDuplicateWizard::DuplicableKinds(TIFDatabase* database) const
{
    QList<int32_t> kinds;
    for (int32_t kind : {nkTable, nkView, nkProcedure, nkFunction, nkUDF, nkTrigger, nkDBTrigger, nkDomain,
                         nkException, nkGenerator, nkRole, nkBlobFilter, nkCollation, nkPackage}) {
        const TIFDBObject type = KtOTypeToIFDBObj(GetObjectKindGroup(kind));
        if (database && database->SupportsObjectKind(type))
            kinds << kind;
    }
    return kinds;
}

bool TfmDuplicateWizard::IsSubObjectKind(int32_t kind) const
{
    TBaseServer* server = GetBaseServer();
    return server && server->IsSubObjectKind(kind);
}

// Fills the kinds while FFilling is up, because adding the first entry and setting the index would
// each start a read of the object list. The single call after the flag is lowered loads it once.
void TfmDuplicateWizard::SetSourceDatabase(TIFDatabase* database)
{
    FSourceDatabase = database;
    EditFrame->SetDatabase(database);
    FFilling = true;
    cbObjects->clear();
    TBaseServer* server = GetBaseServer();
    const QList<int32_t> kinds = DuplicableKinds(database);
    for (int32_t kind : kinds)
        cbObjects->addItem(KindIcon(kind, false), server ? server->GetKindPluralCaption(kind) : QString::number(kind),
                           kind);
    // Up to 20 kinds the drop-down shows them without scrolling, with a minimum of one row; beyond
    // that it shows 21 rows. The 14 kinds DuplicableKinds can return here give 14 rows, while an
    // override may return more.
    cbObjects->setMaxVisibleItems(kinds.size() <= 20 ? int(std::max<qsizetype>(kinds.size(), 1)) : 21);
    if (cbObjects->count() > 0)
        cbObjects->setCurrentIndex(0);
    FFilling = false;
    cbObjectsChange();
}

void TfmDuplicateWizard::cbObjectsChange()
{
    if (FFilling || cbObjects->currentIndex() < 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lvDupl->setUpdatesEnabled(false);
    lvDupl->clear();
    // FillObjectList and the caption below read FListKind, so it is set before either runs.
    FListKind = cbObjects->currentData().toInt();
    try {
        FillObjectList();
    } catch (const std::exception& error) {
        // Painting and the cursor are restored before the message appears; otherwise the user
        // would read it under a wait cursor with a frozen list.
        lvDupl->setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
        ErrorMessage(QString::fromUtf8(error.what()));
        return;
    }
    TBaseServer* server = GetBaseServer();
    tpObjType->setText(QLatin1Char(' ') + (server ? server->GetKindPluralCaption(FListKind) : QString()));
    lvDupl->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    UpdateButtons();
}

void TfmDuplicateWizard::FillObjectList()
{
    TIFServer* server = GetIFServer();
    TIFDatabase* db = FSourceDatabase;
    if (!server || !db)
        return;
    TRefreshableMetaCollection* collection = server->GetAnyCollection(GetObjectKindGroup(FListKind), db, false);
    if (!collection)
        return;
    struct TEntry {
        QString Name;
        QString Owner;
    };
    QList<TEntry> entries;
    // The read copies names and owners into plain entries, and the widget items are made after it
    // has returned, so the read itself touches no widget. An offline database is listed from the
    // names already in its collection.
    RunModelRead(db, [&] {
        if (!db->IsOffline())
            collection->CheckRefreshNames();
        for (int32_t i = 0; i < collection->Count(); ++i) {
            auto* item = qobject_cast<TMetaNamedItem*>(collection->GetItem(i));
            if (!item || !server->IsEntryVisible(item))
                continue;
            // Stays empty for an item that is not a TIFListItem, which marks it as having no
            // owner.
            QString owner;
            if (auto* entry = qobject_cast<TIFListItem*>(item))
                owner = QString::fromUtf8(entry->GetTableName());
            entries.append({QString::fromUtf8(item->GetName()), owner});
        }
    }, this);
    for (const TEntry& entry : entries) {
        // Passing lvDupl to the constructor appends the item and hands it to the list, whose
        // clear() deletes it. The icon size follows the view style in force now.
        auto* item = new QListWidgetItem(KindIcon(FListKind, FIconView), entry.Name, lvDupl);
        item->setData(KindRole, FListKind);
        item->setData(OwnerRole, entry.Owner);
    }
}

void TfmDuplicateWizard::SetIconView(bool icons)
{
    FIconView = icons;
    bbIcons->setChecked(icons);
    bbList->setChecked(!icons);
    QListWidgetItem* current = lvDupl->currentItem();
    SetObjectListStyle(lvDupl, icons, KindRole);
    // Set again after the style change so that items cannot be dragged about in either style.
    lvDupl->setMovement(QListView::Static);
    if (current)
        lvDupl->setCurrentItem(current);
}

// Takes over the current list item as the source. Accepting the same object again changes neither
// target nor name, so a name typed earlier survives going back and forth.
bool TfmDuplicateWizard::AcceptSourceObject()
{
    QListWidgetItem* item = lvDupl->currentItem();
    if (!item)
        return false;
    const int32_t kind = item->data(KindRole).toInt();
    const QString owner = item->data(OwnerRole).toString();
    // The owner is part of the identity because two tables can have sub-objects of the same name:
    // PK of ORDERS becomes ORDERS.PK and differs from ITEMS.PK.
    const QString identity = owner.isEmpty() ? item->text() : owner + QLatin1Char('.') + item->text();
    if (identity != FIdentity || kind != FObjectKind) {
        // These fields are set before the target is handled, since the name proposal reads
        // FSourceName and the target's collection is chosen by FObjectKind.
        FIdentity = identity;
        FObjectKind = kind;
        FSourceName = item->text();
        FOwnerName = owner;
        FDirty = true;
        const bool sub = IsSubObjectKind(kind);
        // A sub-object stays beside its owner.
        if (sub)
            SelectDatabase(cbTargetDB, FSourceDatabase);
        TargetDatabaseChanged();
        paDbName->setEnabled(!sub);
        // Needed in addition to the call above, which returns early for an unchanged target and
        // would leave the name proposed for the previous object.
        ProposeNewName(true);
    }
    paTableOptions->setVisible(FObjectKind == nkTable);
    SetTabVisible(pcWizard->indexOf(tsNewObjectParam), true);
    return true;
}

void TfmDuplicateWizard::cbTargetDBChange()
{
    TargetDatabaseChanged();
}

// A new target makes the definition stale and replaces the name, even a typed one, with a fresh
// proposal, because which names are taken depends on the target.
void TfmDuplicateWizard::TargetDatabaseChanged()
{
    TIFDatabase* target = ComboDatabase(cbTargetDB);
    if (target == FTargetDatabase)
        return;
    FTargetDatabase = target;
    FDirty = true;
    ProposeNewName(true);
}

// Matches the case of the source name: CUSTOMER gets _NEW, Customer gets _new. A name without
// letters equals its upper-case form and gets _NEW as well.
QString TfmDuplicateWizard::GetNameSuffix() const
{
    return FSourceName.toUpper() == FSourceName ? QStringLiteral("_NEW") : QStringLiteral("_new");
}

// Null means the names cannot be looked up: no server, no target, no accepted object or no
// suitable collection. The callers then treat a name as free. For an online target each call
// checks the names for a refresh, so callers see recent ones.
TMetaNamedItemCollection* TfmDuplicateWizard::TargetCollection()
{
    TIFServer* server = GetIFServer();
    if (!server || !FTargetDatabase || FObjectKind < 0)
        return nullptr;
    TRefreshableMetaCollection* collection =
        server->GetAnyCollection(GetObjectKindGroup(FObjectKind), FTargetDatabase, false);
    if (!collection)
        return nullptr;
    if (!FTargetDatabase->IsOffline())
        RunModelRead(FTargetDatabase, [collection] { collection->CheckRefreshNames(); }, this);
    return qobject_cast<TMetaNamedItemCollection*>(collection);
}

bool TfmDuplicateWizard::NameExistsIn(const QString& name)
{
    TMetaNamedItemCollection* collection = TargetCollection();
    return collection && collection->FindByName(name.toUtf8(), -1);
}

QString TfmDuplicateWizard::MakeNewName(const QString& name, const QString& suffix)
{
    // The names were loaded by TargetCollection; nothing more is read here.
    TMetaNamedItemCollection* collection = TargetCollection();
    const QString base = name + suffix;
    QString candidate = base;
    // Tries the bare base first and then numbers from 1: T with _NEW gives T_NEW, then T_NEW1,
    // then T_NEW2. Without a collection the base is returned unchecked.
    for (int i = 1; collection && collection->FindByName(candidate.toUtf8(), -1); ++i)
        candidate = base + QString::number(i);
    return candidate;
}

void TfmDuplicateWizard::ProposeNewName(bool fromSource)
{
    // The source name is kept when it is free in the target. If taken, CUSTOMER becomes
    // CUSTOMER_NEW in its own database, but CUSTOMER1 in another, where the suffix is empty.
    if (fromSource) {
        const QString suffix = FTargetDatabase == FSourceDatabase ? GetNameSuffix() : QString();
        edName->setText(NameExistsIn(FSourceName) ? MakeNewName(FSourceName, suffix) : FSourceName);
    } else if (NameExistsIn(NewName())) {
        edName->setText(MakeNewName(NewName(), {}));
    }
}

bool TfmDuplicateWizard::CheckNewName()
{
    if (!NameExistsIn(NewName()))
        return true;
    QString text = Loc("sObjAlreadyExists", "Object '%s' already exists!");
    // The text uses %s rather than Qt's %1, so the placeholder is replaced by position; a
    // translation has to keep it.
    text.replace(text.indexOf(QStringLiteral("%s")), 2, NewName());
    InformationMessage(text);
    return false;
}

void TfmDuplicateWizard::AfterSuccess()
{
    // The wizard serves events here: closed meanwhile, it is deleted after.
    const TDeferredDeleteHold hold;
    QCoreApplication::processEvents();
    IExplorerWindow* explorer = GetExplorerWindow();
    if (!explorer || !FTargetDatabase)
        return;
    // The explorer skips a database it is still reading in the background: the read ends
    // first (the wait keeps painting; ten seconds at the most).
    if (TfmDBExplorer::IsReadInBackground(FTargetDatabase)) {
        // Polls every 20 ms in a local event loop, which leaves out user input so that no click or
        // key can start something else meanwhile. The loop ends when the read is over, the time is
        // up or the target is destroyed; the QPointer shows the last case as null. After a timeout
        // the refresh below goes ahead anyway.
        QEventLoop loop;
        QTimer poll;
        QElapsedTimer clock;
        clock.start();
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!FTargetDatabase || !TfmDBExplorer::IsReadInBackground(FTargetDatabase) || clock.elapsed() > 10000)
                loop.quit();
        });
        poll.start(20);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!FTargetDatabase)
            return;
    }
    // The refresh precedes the opening, which looks the new object up by its name.
    explorer->RefreshObjects(GetObjectKindGroup(FObjectKind), FTargetDatabase, false, false, true, true);
    if (cbOpenObject->isChecked())
        explorer->OpenObjectByName(NewName(), FTargetDatabase);
}

} // namespace harlock
