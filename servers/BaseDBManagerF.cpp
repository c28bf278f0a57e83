/*
 * Registers and unregisters the databases of one host in a batch. RefreshDatabaseList merges the
 * names the host reports with those already registered into FRows and one tree node for each row;
 * ticks then only set a row's State and FModified, and ApplyChanges carries them out and saves
 * once. A node holds the index of its row in FRows, so the tree and FRows have to be rebuilt
 * together. FFilling keeps check states set by code from being taken for ticks of the user, and
 * FUpdating is raised around changes of the host box.
 */
#include "servers/BaseDBManagerF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/BaseServer.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "servers/IFServerHelpers.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/TolvBaseF.h"
#include "widgets/core/Actions.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>

#include <algorithm>
#include <numeric>

namespace harlock {

namespace {

constexpr int kNameColumn = 0;
constexpr int kAliasColumn = 1;
constexpr int kRegisterColumn = 2;
// The node's index into FRows, kept on the name column, so a node finds its row wherever it stands
// in the tree.
constexpr int kRowRole = Qt::UserRole + 7;

QList<TIFDatabase*> RegisteredDatabases()
{
    QList<TIFDatabase*> list;
    TIFRepository* repository = TIFServer::Repository();
    TMetaDatabases* databases = repository ? repository->Databases() : nullptr;
    // A null repository or collection ends the loop at once and gives an empty list; items of
    // another class are passed over.
    for (int32_t i = 0; databases && i < databases->Count(); ++i)
        if (auto* database = qobject_cast<TIFDatabase*>(databases->GetItem(i)))
            list << database;
    return list;
}

TIFDatabase* FindRegisteredByAlias(const QString& alias)
{
    // A row that is not registered has an empty alias; without this test it could match a database
    // whose alias is empty too.
    if (alias.isEmpty())
        return nullptr;
    for (TIFDatabase* database : RegisteredDatabases())
        if (QString::fromUtf8(database->GetAlias()).compare(alias, Qt::CaseInsensitive) == 0)
            return database;
    return nullptr;
}

QString HostText(TIFHost* host)
{
    return FormatHostName(QString::fromUtf8(host->GetName()), QString::fromUtf8(host->GetPort()),
                          int32_t(host->GetConnectionType()));
}

} // namespace

// One row: the name, the alias it is registered under, its pending change and the
// registration settings a new registration copies.
struct TfmBaseDBManager::TDBContainer {
    QString Name;
    // Empty while the name is not registered; ApplyChanges looks the registration up by it and
    // writes it back.
    QString Alias;
    // The last tick made since the rows were read or applied, not the tick shown: an untouched row
    // stays at rsNone even when its box is ticked.
    int State = rsNone;
    // Registered, but not in the list ListHostDatabases gave; it chooses the row's image and what
    // UncheckDeleted clears.
    bool Missing = false;
    // Owned by the row and separate from the registration it was filled from, so a database
    // unregistered by one apply can be registered again with the same settings by the next.
    std::unique_ptr<TIFDatabase> Settings;
};

TfmBaseDBManager::TfmBaseDBManager(QWidget* parent) : TfmIBHostWithList(parent)
{
    setObjectName(QStringLiteral("fmBaseDBManager"));
    for (TAction* a : {aAdd, aEdit, aDelete}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    // The states are updated after each run because the run can change FModified: checking all
    // rows, for instance, enables aApplyChange.
    auto action = [this](const char* name, const QString& caption, std::function<void()> run) {
        TAction* a = ObjectActions()->Add(QString::fromLatin1(name), caption);
        a->SetCategory(QStringLiteral("Object"));
        a->SetHint(caption);
        a->OnExecute = [this, run = std::move(run)](TAction*) {
            run();
            ObjectActionsUpdate();
        };
        return a;
    };
    aCheckAll = action("aCheckAll", Loc("sSelectAll", "Select All"), [this] { CheckAll(); });
    aUncheckAll = action("aUncheckAll", Loc("sUncheckAll", "Uncheck All"), [this] { UncheckAll(); });
    aUncheckDeletedDB =
        action("aUncheckDeletedDB", Loc("sUncheckDeletedDB", "Uncheck Deleted DB"), [this] { UncheckDeleted(); });
    aApplyChange = action("aApplyChange", Loc("sApplyChanges", "Apply Changes"), [this] { ApplyChanges(); });
    TNavBarGroup* selection = NavBar()->AddGroup(QStringLiteral("ngSelection"), QStringLiteral("Selection"));
    for (TAction* a : {aCheckAll, aUncheckAll, aUncheckDeletedDB, aApplyChange}) {
        // mid(1) drops the first letter of the action's name: aCheckAll gives an item named
        // nbiCheckAll.
        TNavBarItem* item = NavBar()->AddItem(QStringLiteral("nbi") + a->objectName().mid(1), a->text());
        SetNavBarItemAction(item, a);
        (a == aApplyChange ? DatabaseGroup() : selection)->AddLink(item);
        AddToolButton(a, a == aCheckAll || a == aApplyChange);
    }

    tlList->CreateColumn(QStringLiteral("Database"), QStringLiteral("tlcDatabase"))->SetWidth(280);
    tlList->CreateColumn(QStringLiteral("Registered with alias "), QStringLiteral("tlcAlias"))->SetWidth(160);
    tlList->CreateColumn(QStringLiteral("Register"), QStringLiteral("tlcRegister"))->SetWidth(70);
    tlList->SetShowHeader(true);
    connect(tlList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // Qt emits itemChanged for check states and texts set by code as well, so fills and
        // MarkRows have to be told from the user's ticks by FFilling.
        if (FFilling || column != kRegisterColumn)
            return;
        RowTicked(item->data(kNameColumn, kRowRole).toInt(), item->checkState(kRegisterColumn) == Qt::Checked);
    });
    // A virtual call made in the base constructor cannot reach this class's override, so the extra
    // host entry gets into the box by this call.
    FillHosts();
    UpdateCaption();
    ObjectActionsUpdate();
}

// Defined here, where TDBContainer is complete; the header only declares it, and the unique_ptr
// elements of FRows need the full type to be destroyed.
TfmBaseDBManager::~TfmBaseDBManager() = default;

QString TfmBaseDBManager::GetObjectName() const
{
    return Loc("sDBRegManager", "Database Registration Manager");
}

QString TfmBaseDBManager::NewHostEntryText()
{
    return Loc("sRegisterNewHost", "(Register from new host)");
}

QObject* TfmBaseDBManager::DatabaseObject() const
{
    return FDatabase.data();
}

void TfmBaseDBManager::SetDatabaseObject(QObject* database)
{
    BindToDatabase(qobject_cast<TMetaDatabase*>(database));
}

void TfmBaseDBManager::BindToDatabase(TMetaDatabase* database)
{
    // A QPointer, so it turns null by itself when the database is destroyed. A null database, or
    // one without a host, leaves the host selection as it is.
    FDatabase = database;
    auto* db = qobject_cast<TIFDatabase*>(database);
    TIFHost* host = db ? FindDatabaseHost(db) : nullptr;
    if (host)
        SelectHostText(HostText(host));
}

void TfmBaseDBManager::FillHosts()
{
    TfmIBHostWithList::FillHosts();
    // The earlier value is put back instead of false, so a call made while an outer update runs
    // does not end that update's silence.
    const bool saved = FUpdating;
    FUpdating = true;
    // The place is fixed: RefreshContent recognizes this entry by index 1, and FixedHostEntries
    // counts it as the second of two entries before the real hosts.
    cbServers->insertItem(1, NewHostEntryText());
    FUpdating = saved;
}

bool TfmBaseDBManager::SelectHostByName(const QString& text)
{
    // The list is the host's registrations: nothing to ask the server.
    return GetRegisteredHost() != nullptr;
}

void TfmBaseDBManager::RefreshContent()
{
    if (cbServers->currentIndex() == 1) {
        // A new host cannot list databases here: back to the first entry.
        const bool saved = FUpdating;
        FUpdating = true;
        cbServers->setCurrentIndex(0);
        FUpdating = saved;
    }
    TfmIBHostWithList::RefreshContent();
    RefreshDatabaseList();
}

void TfmBaseDBManager::RefreshData()
{
    RefreshDatabaseList();
}

bool TfmBaseDBManager::IsDatabaseOfHost(TMetaDatabase* database) const
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    TIFHost* host = FHost;
    // Name, port and connection type must all match, and the host name is compared with its case.
    return db && host && db->GetHost() == host->GetName() && db->GetPort() == host->GetPort() &&
           db->DBConnectionType == host->GetConnectionType();
}

void TfmBaseDBManager::ListHostDatabases(QStringList& names) const
{
    // With nothing reported, every registered name comes in through AddMissingRegistered and is
    // marked missing. An override that fills the list gets unmarked rows for the names in it.
    names.clear();
}

void TfmBaseDBManager::AddMissingRegistered(QStringList& names, QList<bool>& missing) const
{
    for (const QString& name : FRegisteredNames)
        if (!names.contains(name)) {
            // Both lists must grow together, as they share an index. Reported [a] with flags
            // [false] and registered [a, b] become [a, b] with flags [false, true].
            names << name;
            missing << true;
        }
}

QString TfmBaseDBManager::FindRegisteredAlias(const QString& name) const
{
    TIFHost* host = FHost;
    if (!host)
        return {};
    // When the name is registered more than once, the first match in the repository's order gives
    // the alias.
    for (TIFDatabase* database : RegisteredDatabases())
        if (database->GetProtocol() == host->GetProtocol() && QString::fromUtf8(database->GetName()) == name &&
            database->GetPort() == host->GetPort() &&
            QString::fromUtf8(database->GetHost()).compare(QString::fromUtf8(host->GetName()), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(database->GetAlias());
    return {};
}

void TfmBaseDBManager::RefreshDatabaseList()
{
    FModified = false;
    FRegisteredNames.clear();
    auto& rows = FRows;
    // Raised before the tree is touched and lowered on both ways out; left raised, it would make
    // the window ignore all later ticks.
    FFilling = true;
    tlList->Clear();
    rows.clear();
    if (!FHost) {
        FFilling = false;
        ObjectActionsUpdate();
        return;
    }
    // A name registered several times for the host makes one row, and its first registration
    // supplies the settings.
    QHash<QString, TIFDatabase*> firstOfName;
    for (TIFDatabase* database : RegisteredDatabases())
        if (IsDatabaseOfHost(database)) {
            const QString name = QString::fromUtf8(database->GetName());
            if (!FRegisteredNames.contains(name)) {
                FRegisteredNames << name;
                firstOfName.insert(name, database);
            }
        }
    QStringList names;
    ListHostDatabases(names);
    QList<bool> missing(names.size(), false);
    AddMissingRegistered(names, missing);
    // Indexes are sorted instead of the names, so each name keeps its flag: names [c, a] with
    // flags [false, true] give the order [1, 0], and the first row is a, marked missing.
    QList<int> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&names](int a, int b) { return names[a] < names[b]; });
    for (int index : order) {
        auto row = std::make_unique<TDBContainer>();
        row->Name = names[index];
        row->Missing = missing.value(index);
        row->Settings.reset(CreateMetaObject<TIFDatabase>(nullptr));
        if (TIFDatabase* source = firstOfName.value(row->Name))
            row->Settings->AssignSettings(source);
        const bool registered = FRegisteredNames.contains(row->Name);
        if (registered)
            row->Alias = FindRegisteredAlias(row->Name);
        TcxTreeListNode* node = tlList->Add();
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->SetTexts(kNameColumn, row->Name);
        node->SetTexts(kAliasColumn, row->Alias);
        // The size before the push_back below is the index this row is about to get, 0 for the
        // first; the push must stay after this line.
        node->setData(kNameColumn, kRowRole, int(rows.size()));
        node->setCheckState(kRegisterColumn, registered ? Qt::Checked : Qt::Unchecked);
        node->SetImageIndex(row->Missing ? kRemovedFromHostImage : kExistOnHostImage);
        rows.push_back(std::move(row));
    }
    FFilling = false;
    UpdateCaption();
    ObjectActionsUpdate();
}

TfmBaseDBManager::TDBContainer* TfmBaseDBManager::RowAt(int row) const
{
    const auto& rows = FRows;
    // Null for an index outside FRows; callers pass such a row over or report rsNone.
    return row >= 0 && row < int(rows.size()) ? rows[size_t(row)].get() : nullptr;
}

int TfmBaseDBManager::RowState(int row) const
{
    const TDBContainer* r = RowAt(row);
    return r ? r->State : rsNone;
}

void TfmBaseDBManager::RowTicked(int row, bool tick)
{
    if (TDBContainer* r = RowAt(row)) {
        // The tick is not compared with the registration. Unticking a registered row and ticking
        // it again leaves rsRegister, and ApplyChanges does nothing for it because its alias is
        // still found.
        r->State = tick ? rsRegister : rsUnregister;
        FModified = true;
    }
    ObjectActionsUpdate();
}

void TfmBaseDBManager::MarkRows(int glyph, bool tick)
{
    FFilling = true;
    for (int i = 0; i < tlList->Count(); ++i) {
        TcxTreeListNode* node = tlList->Items(i);
        TDBContainer* row = RowAt(node->data(kNameColumn, kRowRole).toInt());
        // A negative glyph means no filter. UncheckDeleted passes 330, so a row that is not
        // missing, whose image is 0, is skipped.
        if (!row || (glyph >= 0 && (row->Missing ? kRemovedFromHostImage : kExistOnHostImage) != glyph))
            continue;
        node->setCheckState(kRegisterColumn, tick ? Qt::Checked : Qt::Unchecked);
        // Set by hand because the raised FFilling keeps the check state change above from reaching
        // RowTicked.
        row->State = tick ? rsRegister : rsUnregister;
        FModified = true;
    }
    FFilling = false;
    ObjectActionsUpdate();
}

void TfmBaseDBManager::UncheckDeleted()
{
    MarkRows(kRemovedFromHostImage, false);
    UpdateCaption();
}

void TfmBaseDBManager::SaveRepository()
{
    ++FSaveCount;
    SaveRegistrations();
}

void TfmBaseDBManager::ApplyChanges()
{
    TServerUIHooks& ui = ServerUIHooks();
    // The batch mode has to be ended on both ways out, after the loop and in the catch block; keep
    // the three calls together when changing the flow.
    if (ui.SetBatchUnregister)
        ui.SetBatchUnregister(true);
    bool registered = false;
    try {
        TIFRepository* repository = TIFServer::Repository();
        for (int i = 0; i < tlList->Count(); ++i) {
            TcxTreeListNode* node = tlList->Items(i);
            TDBContainer* row = RowAt(node->data(kNameColumn, kRowRole).toInt());
            if (!row)
                continue;
            // The registration is looked up now, not remembered from the fill, so one removed
            // elsewhere meanwhile is noticed. Only two cases act: found with rsUnregister, and not
            // found with rsRegister.
            TIFDatabase* found = FindRegisteredByAlias(row->Alias);
            if (found && row->State == rsUnregister) {
                // Let go before the database is unregistered, so DatabaseObject no longer hands it
                // out.
                if (found == FDatabase)
                    FDatabase = nullptr;
                // The hook, when set, does the whole job; the collection is used directly only
                // without it. Either way found may be gone afterwards, so the check that follows
                // asks by alias and does not touch the pointer.
                if (ui.UnregisterDatabase) {
                    ui.UnregisterDatabase(found, false);
                } else if (auto* collection = qobject_cast<TMetaCollection*>(found->Collection())) {
                    const int32_t index = collection->IndexOfObject(found);
                    if (index >= 0)
                        collection->DeleteItem(index, false);
                }
                // A registration the explorer kept (a window refused to close) keeps its alias.
                if (!FindRegisteredByAlias(row->Alias)) {
                    row->Alias.clear();
                    node->SetTexts(kAliasColumn, QString());
                }
            } else if (!found && row->State == rsRegister && repository) {
                auto* database = CreateMetaObject<TIFDatabase>(nullptr);
                // The settings come first, so that the name and alias set below are not
                // overwritten by the copied ones.
                database->AssignSettings(row->Settings.get());
                database->SetName(row->Name.toUtf8());
                QString alias = row->Alias;
                // An alias still on the row, whose registration went since the rows were read, is
                // used again; otherwise one is made from the name, host, port and connection type.
                if (alias.isEmpty())
                    MakeIFDatabaseAlias(row->Name, QString::fromUtf8(database->GetHost()),
                                        QString::fromUtf8(database->GetPort()), int32_t(database->DBConnectionType),
                                        alias, repository->GetDatabases());
                database->SetAlias(alias.toUtf8());
                // Joins the collection only once the alias is settled, so the new database is not
                // itself among those MakeIFDatabaseAlias was given.
                database->SetCollection(repository->GetDatabases());
                if (IServerKind* kind = GetServerKind())
                    kind->MakeDefaultDirectories(database);
                row->Alias = alias;
                node->SetTexts(kAliasColumn, alias);
                registered = true;
            }
            // Reset for rows that needed no action too, so a second apply does not repeat the
            // first.
            row->State = rsNone;
        }
    } catch (...) {
        // Rows handled before the exception stay changed with their state reset, the rest stay
        // pending, and the save below is not reached.
        if (ui.SetBatchUnregister)
            ui.SetBatchUnregister(false);
        throw;
    }
    if (ui.SetBatchUnregister)
        ui.SetBatchUnregister(false);
    SaveRepository();
    // The explorer is asked to reload only when a registration was added.
    if (registered)
        if (IExplorerWindow* explorer = GetExplorerWindow())
            explorer->PostRepositoryMessage(kExplorerReloadRegistrations, nullptr);
    bool anyTicked = false;
    // Looks at the ticks of all rows, changed or not: with one of three rows still ticked the list
    // stays, with none it is emptied and the host let go.
    for (int i = 0; i < tlList->Count(); ++i)
        anyTicked = anyTicked || tlList->Items(i)->checkState(kRegisterColumn) == Qt::Checked;
    if (!anyTicked) {
        // Nothing of the host is left: back to the first entry.
        FFilling = true;
        tlList->Clear();
        FRows.clear();
        FFilling = false;
        FillHosts();
        const bool saved = FUpdating;
        FUpdating = true;
        cbServers->setCurrentIndex(0);
        FUpdating = saved;
        // With no host, the ObjectActionsUpdate below disables refresh and the check actions.
        FHost = nullptr;
        UpdateCaption();
    }
    FModified = false;
    ObjectActionsUpdate();
}

void TfmBaseDBManager::ObjectActionsUpdate()
{
    TfmIBHostWithList::ObjectActionsUpdate();
    // Null until the constructor has made it. It is made after the other three, so this one test
    // covers all the actions used below.
    if (!aApplyChange)
        return;
    aRefresh->setEnabled(FHost != nullptr);
    aApplyChange->setEnabled(FModified);
    const bool rows = FHost && tlList->Count() > 0;
    for (TAction* a : {aCheckAll, aUncheckAll, aUncheckDeletedDB})
        a->setEnabled(rows);
}

void TfmBaseDBManager::closeEvent(QCloseEvent* event)
{
    if (FModified) {
        // Without the hook, or on a "no", the pending changes are dropped.
        const auto& ask = ServerUIHooks().AskYesNo;
        if (ask && ask(Loc("sDBMangerClose", "Do you wish to apply the changes?")))
            ApplyChanges();
        // Cleared whatever the answer, so a repeated close does not ask again.
        FModified = false;
    }
    TfmIBHostWithList::closeEvent(event);
}

// ---------------------------------------------------------------------------------------

TfmBaseDBManager* ShowDatabaseRegistrationManager(TMetaDatabase* database, TIFHost* host)
{
    TfmBaseDBManager* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        window = qobject_cast<TfmBaseDBManager*>(widget);
        // The manager may sit inside another window instead of being top-level itself, so the
        // children of each top-level window are searched as well.
        if (!window)
            window = widget->findChild<TfmBaseDBManager*>();
        if (window)
            break;
    }
    if (!window) {
        const TFormCreator* creator = FindFormCreator(creators::kCreateDatabaseManager);
        // A missing creator, or a form of another class, ends in null here and the caller gets no
        // window.
        window = creator && *creator ? qobject_cast<TfmBaseDBManager*>((*creator)(GetMainForm())) : nullptr;
        if (!window)
            return nullptr;
    }
    window->BindToDatabase(database);
    // The host counts only when no database is given; a database selects its own host in
    // BindToDatabase.
    if (!database && host)
        window->SelectHostText(HostText(host));
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
    window->setFocus();
    return window;
}

void RegisterDatabaseManagerCreator()
{
    // ShowDatabaseRegistrationManager looks this creator up when no manager is open, so the
    // registration has to come before its first use.
    RegisterFormCreator(creators::kCreateDatabaseManager,
                        [](QObject* owner) -> QObject* { return CreateForm<TfmBaseDBManager>(qobject_cast<QWidget*>(owner)); });
}

} // namespace harlock
