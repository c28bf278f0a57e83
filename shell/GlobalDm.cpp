/*
 * Holds the program-wide state: the repository of registered databases and hosts, the language
 * source, the current database and the link to other running copies. The constructor installs the
 * hooks through which forms and child windows reach this object, and the destructor takes them
 * back. A successful save tells the other copies to reload; a copy that gets the message loads a
 * second repository and merges it into its live one without touching connected entries. The focus
 * and the explorer's selection decide which database a command works on.
 */
#include "shell/GlobalDm.h"
#include "widgets/core/ComponentTexts.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/AnsiText.h"
#include "foundation/util/CommonClasses.h"
#include "foundation/util/Exception.h"
#include "foundation/util/TolvCommonFunx.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaRepository.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/NamedMutex.h"
#include "platform/Registry.h"
#include "platform/RuntimeDir.h"
#include "settings/IBOptions.h"
#include "shell/BaseChildF.h"
#include "shell/BaseF.h"
#include "shell/CommonFunx.h"
#include "shell/TolvBaseF.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>



#include <memory>

namespace harlock {

namespace {

// Set from outside and not owned here; the code below has to work while it is null.
IExplorerWindow* gExplorer = nullptr;
// Set as the constructor's last step, so dmGlobal() stays null while the object is being built.
TdmGlobal* gGlobal = nullptr;
QString gBaseName;

// The items of a registration list in order; none without the list.
QList<TMetaDatabase*> DatabasesOf(TMetaDatabases* databases)
{
    QList<TMetaDatabase*> list;
    for (int32_t i = 0; databases && i < databases->GetCount(); ++i)
        if (TMetaDatabase* database = databases->GetItem(i))
            list.append(database);
    return list;
}

// For base name Harlock and process 4711 this gives Harlock.Repository.4711. Callers that need the
// common prefix pass 0 and chop that one digit off.
QString BroadcastName(const QString& baseName, qint64 pid)
{
    return baseName + QStringLiteral(".Repository.") + QString::number(pid);
}

// The cleaning methods must look into the same store as the repository: its registry file if it
// has one, else the default registry.
std::unique_ptr<TRegistry> OpenStore(TMetaRepository* repository)
{
    const QString file = repository ? repository->Storage().RegistryFile : QString();
    return file.isEmpty() ? std::make_unique<TRegistry>() : std::make_unique<TRegistry>(file);
}

bool IsRegisteredAlias(TMetaDatabases* databases, const QString& alias)
{
    return databases && databases->IndexOfAlias(alias.toUtf8(), false) >= 0;
}

} // namespace

IExplorerWindow* GetExplorerWindow() { return gExplorer; }
void SetExplorerWindow(IExplorerWindow* explorer) { gExplorer = explorer; }

TGlobalDmHooks& GlobalDmHooks()
{
    static TGlobalDmHooks hooks;
    return hooks;
}

QString ProgramBaseName()
{
    if (!gBaseName.isEmpty())
        return gBaseName;
    // The last suffix is dropped, so tool.bin gives tool. A name set through SetProgramBaseName
    // wins. Copies find each other by this name, so it must not change once the broadcast is set
    // up.
    const QString file = QCoreApplication::applicationFilePath();
    return file.isEmpty() ? QStringLiteral("Harlock") : QFileInfo(file).completeBaseName();
}

void SetProgramBaseName(const QString& name) { gBaseName = name; }

TdmGlobal* dmGlobal() { return gGlobal; }

QList<TMetaDatabase*> AllRegisteredDatabases()
{
    return DatabasesOf(gGlobal ? gGlobal->GetDatabases() : nullptr);
}

// The list makes a round trip: it goes to the source as Name=FileName entries, and the
// localization is then refilled from what the source holds, so both end up with the same list.
void FillLanguageSource(TQCustomLanguageSource* source, TAppLocalization* localization,
                        int index)
{
    if (!source || !localization)
        return;
    QStringList entries;
    for (int32_t i = 0; i < localization->Languages.Count(); ++i) {
        const TAppLanguage* language = localization->Languages.GetItem(i);
        entries << QString::fromUtf8(language->Name) + QLatin1Char('=') +
                       QString::fromUtf8(language->FileName);
    }
    source->SetLanguages(entries);
    // An index outside the list, such as -1 for the untranslated texts, leaves the source's active
    // language alone and calls no handler.
    if (index >= 0 && index < entries.size()) {
        source->SetActiveLanguage(index);
        if (source->OnLanguageChanged)
            source->OnLanguageChanged(source);
    }
    // Clearing is possible here because the names were already copied into entries; pointers to
    // the old items must not be used after this.
    localization->Languages.Clear();
    for (const QString& entry : source->Languages()) {
        TAppLanguage* language = localization->Languages.Add();
        // The split is at the first equals sign, so A=b=c gives the name A and the file name b=c.
        language->Name = entry.section(QLatin1Char('='), 0, 0).toUtf8();
        language->FileName = entry.section(QLatin1Char('='), 1).toUtf8();
    }
}

TdmGlobal::TdmGlobal(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmGlobal"));
    IServerKind* kind = GetServerKind();
    if (!kind)
        throw Exception(QStringLiteral("No server kind is installed"));

    // The translator of every text lookup reads the language source.
    FLangSource = Named("LangSource", new TQLanguageSource(this));
    // The translator is installed before the repository is created, so texts looked up from here
    // on go through the language source.
    SetLocalizeProc(LanguageSourceLookup(FLangSource));
    BaseFormHooks().LanguageSource = [this]() -> TQCustomLanguageSource* { return FLangSource; };
    BaseFormHooks().ActiveLanguage = [] {
        return GetAppSettings() ? GetAppSettings()->GetLocalization()->ActiveLanguage : -1;
    };
    FLangSource->OriginalName = LocalizeString(QStringLiteral("sDefault"), QStringLiteral("Default"));
    // The control layer's own dialogs follow every language change.
    AttachComponentTexts(FLangSource);

    FRepository = kind->CreateRepository(this);
    if (!FRepository)
        throw Exception(QStringLiteral("The server kind made no repository"));
    kind->SetupRepository(FRepository);
    // The default property hooks are installed just when SetupRepository left none of its own.
    if (!FRepository->OnLoadProperty())
        FRepository->InstallPropertyHooks();
    FRepository->ExplorerRepaint = [this](QObject* sender) { RepaintExplorerObject(sender); };
    if (TIBAppSettings* settings = GetAppSettings())
        FRepository->ShowDefaultPort = settings->GetDBExplorer()->ShowDefPort;
    FRepository->DefaultPort = kind->GetDefaultPort();
    FRepository->DefaultService = kind->GetDefaultService();
    // Root key and registry key say where Load reads, so both have to be set before it.
    // ReloadRegistrations copies them to its second repository for the same reason.
    FRepository->SetRootKey(HKEY_CURRENT_USER);
    FRepository->SetRegistryKey(kind->GetRepositoryKey());
    FRepository->Load();
    kind->AfterRepositoryLoad(FRepository);

    if (GlobalDmHooks().LoadCodeTemplates)
        GlobalDmHooks().LoadCodeTemplates();
    if (GlobalDmHooks().LoadKeyMapping) {
        // A broken key mapping is reported to the user but does not stop the start.
        try {
            GlobalDmHooks().LoadKeyMapping();
        } catch (const std::exception& e) {
            ShowErrorText(QString::fromUtf8(e.what()));
        }
    }

    RemoveFilesOfDeadCopies();
    // Other copies reach this one under its process id once it saved or they did.
    FBroadcast = new TOpenScriptServer(this);
    FBroadcast->Name = BroadcastName(ProgramBaseName(), QCoreApplication::applicationPid());
    connect(FBroadcast, &TOpenScriptServer::OpenScript, this, [this] { OnRepositoryChanged(); });
    try {
        if (!FBroadcast->Listen())
            FBroadcast->Name.clear();
    } catch (const std::exception&) {
        FBroadcast->Name.clear(); // no private runtime folder: no broadcast
    }
    if (qApp)
        connect(qApp, &QApplication::focusChanged, this,
                [this](QWidget*, QWidget* now) { FocusChanged(now); });
    // The child windows reach the registrations and the current database through these.
    TChildWindowHooks& child = ChildWindowHooks();
    child.GetCurrentDatabase = [this] { return GetCurrentDatabase(); };
    child.SetCurrentDatabase = [this](TMetaDatabase* database) { SetCurrentDatabase(database); };
    child.RegisteredDatabases = [this] { return DatabasesOf(GetDatabases()); };
    gGlobal = this;
}

TdmGlobal::~TdmGlobal()
{
    // The shared hooks are cleared by the registered instance alone; another instance going away
    // leaves them in place.
    if (gGlobal == this) {
        gGlobal = nullptr;
        ChildWindowHooks() = {};
    }
    try {
        // Both cleanings compare keys with the registered aliases and open the repository's store,
        // so they must run while FRepository still exists.
        CleanDatabaseFormKeys();
        CleanProjectKeys();
    } catch (const std::exception&) {
        // an unreadable store leaves the keys for the next end
    }
    if (FBroadcast && !FBroadcast->Name.isEmpty()) {
        // Both paths are worked out before the delete because they are derived from the server's
        // name.
        const QString path = FBroadcast->SocketPath(FBroadcast->Name);
        const QString lock = NamedMutex(QStringLiteral("Start ") + FBroadcast->Name).LockFileName();
        delete FBroadcast;
        QFile::remove(path);
        NamedMutex::RemoveIfFree(lock); // the name dies with this process
    }
    // These hooks lead to the language source of this object, so they are taken out before it
    // goes.
    BaseFormHooks().LanguageSource = nullptr;
    BaseFormHooks().ActiveLanguage = nullptr;
    SetLocalizeProc(nullptr);
    delete FRepository;
    FRepository = nullptr;
}

TMetaDatabases* TdmGlobal::GetDatabases() const
{
    return FRepository ? FRepository->Databases() : nullptr;
}

QString TdmGlobal::BroadcastSocketPath() const
{
    return FBroadcast && !FBroadcast->Name.isEmpty() ? FBroadcast->SocketPath(FBroadcast->Name)
                                                     : QString();
}

// Tries in order: the explorer's selection if the setting asks for it, the current database if
// connected, the first connected one, the current one even if closed, the selection, and the first
// registration. The last four need an explorer and a non-empty list; without them a closed current
// database gives null.
TMetaDatabase* TdmGlobal::GetCurrentDatabase()
{
    auto* current = qobject_cast<TMetaDatabase*>(FCurrentDatabase.data());
    TIBAppSettings* settings = GetAppSettings();
    if (settings && settings->GetTools()->ActiveDatabaseFromDBExplorer && gExplorer) {
        TMetaDatabase* selected = gExplorer->SelectedDatabase();
        if (selected) {
            if (selected != current)
                SetCurrentDatabase(selected);
            return selected;
        }
    }
    if (current && current->GetConnected())
        return current;
    TMetaDatabases* databases = GetDatabases();
    if (databases && databases->Count() > 0 && gExplorer) {
        if (TMetaDatabase* connected = gExplorer->FirstConnectedDatabase())
            return connected;
        if (current)
            return current;
        if (TMetaDatabase* selected = gExplorer->SelectedDatabase())
            return selected;
        return databases->GetItem(0);
    }
    return nullptr;
}

// With A selected in the explorer and the last used window on B, the result is B. It is A when the
// setting ties tools to the explorer or when the focus was last in the explorer. With neither
// available, GetCurrentDatabase decides.
TMetaDatabase* TdmGlobal::GetToolDatabase()
{
    TMetaDatabase* selected = gExplorer ? gExplorer->SelectedDatabase() : nullptr;
    TIBAppSettings* settings = GetAppSettings();
    const bool fromExplorer = settings && settings->GetTools()->ActiveDatabaseFromDBExplorer;
    auto* window = qobject_cast<TfmBaseChild*>(FFocusedWindow.data());
    TMetaDatabase* focused = window && !FFocusInExplorer ? window->GetDatabase() : nullptr;
    if (selected && (fromExplorer || !focused))
        return selected;
    if (focused)
        return focused;
    return GetCurrentDatabase();
}

void TdmGlobal::FocusChanged(QWidget* now)
{
    QWidget* explorer = gExplorer ? gExplorer->Widget() : nullptr;
    // Climbs from the focused widget until it meets the explorer or a child window with a
    // database. If it meets neither, as with a dialog or when the focus is lost, the last known
    // state stays, so a tool still knows which window was in use.
    for (QWidget* w = now; w; w = w->parentWidget()) {
        if (w == explorer) {
            FFocusInExplorer = true;
            return;
        }
        if (auto* child = qobject_cast<TfmBaseChild*>(w); child && child->GetDatabase()) {
            FFocusInExplorer = false;
            FFocusedWindow = child;
            return;
        }
    }
}

// Null is accepted and clears the current database. Setting the same one again emits nothing.
void TdmGlobal::SetCurrentDatabase(TMetaDatabase* database)
{
    if (database == FCurrentDatabase.data())
        return;
    // A database outside the registration list is taken just when the server kind says it is a
    // project; otherwise the call is ignored.
    if (database && database->Collection() != GetDatabases()) {
        IServerKind* kind = GetServerKind();
        if (!kind || !kind->IsProject(database))
            return;
    }
    // The new value is stored before the signal and the hook, so a receiver that asks for it
    // already gets the new database.
    FCurrentDatabase = database;
    emit CurrentDatabaseChanged(database);
    if (IServerKind* kind = GetServerKind())
        kind->CurrentDatabaseHook(database);
}

bool TdmGlobal::SaveRepository()
{
    if (!FRepository)
        return false;
    // A failed save has nothing new to tell.
    const bool saved = FRepository->Save();
    if (saved) {
        BroadcastRepositoryChanged();
        // The windows that list the registrations follow them, whoever saved.
        emit DatabaseListChanged();
    }
    return saved;
}

void TdmGlobal::BroadcastRepositoryChanged()
{
    // Without a runtime folder there are no sockets to reach, and the save itself still counts as
    // successful.
    QString folder;
    try {
        folder = TolvRuntimeDir();
    } catch (const std::exception&) {
        return;
    }
    const QString own = FBroadcast ? FBroadcast->Name : QString();
    const QString prefix = BroadcastName(ProgramBaseName(), 0).chopped(1);
    // QDir::System is needed because Qt lists Unix sockets as system files and would otherwise
    // leave them out.
    const QStringList sockets =
        QDir(folder).entryList({SafeObjectFileName(prefix) + QStringLiteral("*.sock")},
                               QDir::System | QDir::Files | QDir::Hidden);
    for (const QString& file : sockets) {
        // Cuts off the five characters of .sock, which leaves the name the other copy listens
        // under. The own name is skipped, so a copy does not make itself reload.
        const QString name = file.chopped(5);
        if (name == own)
            continue;
        // A copy that died left its socket: nobody answers, the file goes.
        if (!TOpenScriptServer::SendToRunningCopy({QStringLiteral("reload")}, 250, name))
            QFile::remove(folder + QLatin1Char('/') + file);
    }
}

// Returns the number of files removed, 0 when there is no runtime folder.
int TdmGlobal::RemoveFilesOfDeadCopies()
{
    QString folder;
    try {
        folder = TolvRuntimeDir();
    } catch (const std::exception&) {
        return 0;
    }
    // The copies' names end in their process ids: what a process that is gone
    // left (a kill gives it no end to remove them) goes; a running copy's stays.
    const QString prefix = BroadcastName(ProgramBaseName(), 0).chopped(1);
    const QString socketStem = SafeObjectFileName(prefix);
    const QString lockStem = SafeObjectFileName(QStringLiteral("Start ") + prefix);
    // Text that is not a number makes toLongLong fail, and the file is kept: a longer program name
    // sharing the prefix loses nothing.
    const auto deadPid = [](const QString& digits) {
        bool ok = false;
        const qint64 pid = digits.toLongLong(&ok);
        return ok && ProcessHasEnded(pid);
    };
    int removed = 0;
    const QDir dir(folder);
    for (const QString& file : dir.entryList({socketStem + QStringLiteral("*.sock")},
                                             QDir::System | QDir::Files | QDir::Hidden))
        if (deadPid(file.mid(socketStem.size()).chopped(5)) && QFile::remove(dir.filePath(file)))
            ++removed;
    for (const QString& file :
         dir.entryList({lockStem + QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden))
        if (deadPid(file.mid(lockStem.size()).chopped(5)) &&
            NamedMutex::RemoveIfFree(dir.filePath(file)))
            ++removed;
    return removed;
}

void TdmGlobal::OnRepositoryChanged()
{
    // A connect or refresh in progress, or a dialog, may hold a registration the reload
    // would free or change: the reload waits until they are done.
    if ((gExplorer && gExplorer->IsBusy()) || QApplication::activeModalWidget()) {
        // One timer serves all waiting messages: starting it again restarts the 250 ms, so several
        // reload requests lead to one reload. On timeout the method runs again and repeats the
        // busy test.
        if (!FReloadTimer) {
            FReloadTimer = new QTimer(this);
            FReloadTimer->setSingleShot(true);
            FReloadTimer->setInterval(250);
            connect(FReloadTimer, &QTimer::timeout, this, [this] { OnRepositoryChanged(); });
        }
        FReloadTimer->start();
        return;
    }
    // The lists are merged before the explorer and the listeners are told, so they read the new
    // entries.
    ReloadRegistrations();
    // The explorer's tree follows the reloaded lists.
    if (gExplorer)
        gExplorer->PostRepositoryMessage(kExplorerReloadRegistrations, nullptr);
    emit RegistrationsChanged();
}

void TdmGlobal::RepaintExplorerObject(QObject* object)
{
    if (gExplorer && object)
        gExplorer->PostRepositoryMessage(kExplorerRepaintObject, object);
}

namespace {

// Takes the entries of source into live in source's order. An entry in use is neither
// freed nor overwritten and keeps its place among the entries around it.
void MergeEntries(TMetaCollection* live, TMetaCollection* source,
                  const std::function<int32_t(TMetaCollection* live, TMetaObject* entry)>& indexOf,
                  const std::function<bool(TMetaObject* item, TMetaObject* entry)>& same,
                  const std::function<bool(TMetaObject* item)>& inUse,
                  const std::function<void(TMetaObject* target, TMetaObject* entry)>& take)
{
    // i is the next place to fill; the entries before it are settled. With live A, B, C where B is
    // in use and source B, A, D: A is deleted so that B comes first, C's object takes A's
    // settings, and D is appended, which gives B, A, D.
    int32_t i = 0;
    for (int32_t j = 0; j < source->Count(); ++j) {
        TMetaObject* entry = source->GetItem(j);
        int32_t a = indexOf(live, entry);
        if (a >= 0 && inUse(live->GetItem(a))) {
            // The entry in use was already passed and keeps its place: live A, B, both in use,
            // stays A, B for source B, A.
            if (a < i)
                continue;
            // Unused entries standing before the one in use are removed to bring it forward. Going
            // backwards keeps the lower indexes valid, and a follows the entry down with each
            // deletion.
            for (int32_t k = a - 1; k >= i; --k) {
                if (!inUse(live->GetItem(k))) {
                    live->DeleteItem(k, false);
                    --a;
                }
            }
            i = a;
        }
        if (i >= live->Count()) {
            live->InsertAt(live->Count());
        } else if (inUse(live->GetItem(i))) {
            // The entry in use is the one wanted, so it is stepped over with its present settings.
            // Any other entry in use gets a new item inserted in front of it.
            if (same(live->GetItem(i), entry)) {
                ++i;
                continue;
            }
            live->InsertAt(i);
        }
        // The item is either new or not in use. An old one is reused for whichever entry falls on
        // its place, so a pointer to an unconnected registration may describe another one after a
        // reload.
        take(live->GetItem(i), entry);
        ++i;
    }
    // What remains past the last source entry is no longer registered. Entries in use survive even
    // so, until a later merge finds them free.
    for (int32_t k = live->Count() - 1; k >= i; --k) {
        if (!inUse(live->GetItem(k)))
            live->DeleteItem(k, false);
    }
}

} // namespace

void TdmGlobal::ReloadRegistrations()
{
    IServerKind* kind = GetServerKind();
    if (!FRepository || !kind)
        return;
    // The second repository has no owner and is freed on return, so the live lists must copy from
    // it and keep no pointer into it.
    std::unique_ptr<TMetaRepository> loaded(kind->CreateRepository(nullptr));
    if (!loaded)
        return;
    // The copy gets its own setup call instead of the one the constructor makes for the live
    // repository.
    kind->SetupRepositoryCopy(loaded.get());
    if (!loaded->OnLoadProperty())
        loaded->InstallPropertyHooks();
    loaded->SetRootKey(FRepository->GetRootKey());
    loaded->SetRegistryKey(FRepository->GetRegistryKey());
    loaded->SetRegistryFile(FRepository->Storage().RegistryFile);
    loaded->Load();

    MergeEntries(
        GetDatabases(), loaded->Databases(),
        [](TMetaCollection* live, TMetaObject* entry) {
            return static_cast<TMetaDatabases*>(live)->IndexOfAlias(
                static_cast<TMetaDatabase*>(entry)->GetAlias(), false);
        },
        [](TMetaObject* item, TMetaObject* entry) {
            return AnsiSameText(static_cast<TMetaDatabase*>(item)->GetAlias(),
                                static_cast<TMetaDatabase*>(entry)->GetAlias());
        },
        [](TMetaObject* item) { return static_cast<TMetaDatabase*>(item)->GetConnected(); },
        [](TMetaObject* target, TMetaObject* entry) {
            auto* database = static_cast<TMetaDatabase*>(target);
            // MergeEntries passes no connected database here, so a changed registration does not
            // alter an open connection's settings.
            database->AssignSettings(static_cast<TMetaDatabase*>(entry));
            if (GlobalDmHooks().RegistrationReloaded)
                GlobalDmHooks().RegistrationReloaded(database);
        });
    if (TMetaHosts* hosts = FRepository->GetHosts(); hosts && loaded->GetHosts()) {
        const auto same = [](TMetaObject* item, TMetaObject* entry) {
            auto* a = static_cast<TMetaHost*>(item);
            auto* b = static_cast<TMetaHost*>(entry);
            // Hosts have no alias; name, port and connection type together identify one. The same
            // name on another port is a different host.
            return a->GetName() == b->GetName() && a->GetPort() == b->GetPort() &&
                   a->GetConnectionType() == b->GetConnectionType();
        };
        MergeEntries(
            hosts, loaded->GetHosts(),
            [same](TMetaCollection* live, TMetaObject* entry) {
                for (int32_t i = 0; i < live->Count(); ++i)
                    if (same(live->GetItem(i), entry))
                        return i;
                return -1;
            },
            same, [](TMetaObject* item) { return static_cast<TMetaHost*>(item)->GetConnected(); },
            [](TMetaObject* target, TMetaObject* entry) {
                static_cast<TMetaHost*>(target)->AssignSettings(static_cast<TMetaHost*>(entry));
            });
    }
    FRepository->TakeKnownEntries(*loaded);
}

// Deletes the stored form settings of databases that are no longer registered, judged by the
// decoded key name.
void TdmGlobal::CleanDatabaseFormKeys()
{
    IServerKind* kind = GetServerKind();
    if (!kind)
        return;
    const QString key = kind->GetDBFormsKey();
    // A blank key is refused before anything is opened, because the loop below deletes subkeys of
    // the key it names.
    if (key.trimmed().isEmpty())
        return;
    auto reg = OpenStore(FRepository);
    if (!reg->OpenKey(key, false))
        return;
    // The names are copied and the key closed first, so the deletions do not disturb a listing in
    // progress.
    const QStringList names = reg->GetKeyNames();
    reg->CloseKey();
    for (const QString& name : names) {
        // This subkey is kept whether or not an alias of that name exists.
        if (name.compare(QStringLiteral("SQLBuilder"), Qt::CaseInsensitive) == 0)
            continue;
        if (!IsRegisteredAlias(GetDatabases(), DecodeRegistryKeyName(name)))
            reg->DeleteKey(key + QLatin1Char('\\') + name);
    }
}

// Stricter than the cleaning of form keys: a project key also goes when it is empty, even if its
// alias is registered.
void TdmGlobal::CleanProjectKeys()
{
    IServerKind* kind = GetServerKind();
    if (!kind)
        return;
    const QString key = kind->GetProjectsKey();
    auto reg = OpenStore(FRepository);
    if (key.trimmed().isEmpty() || !reg->OpenKey(key, false))
        return;
    const QStringList names = reg->GetKeyNames();
    reg->CloseKey();
    for (const QString& name : names) {
        // The try block covers a single name, so one unreadable key does not keep the rest from
        // being cleaned.
        try {
            const QString path = key + QLatin1Char('\\') + name;
            if (!reg->OpenKey(path, false))
                continue;
            // The counts can be read just while the key is open, and it is closed again before it
            // may be deleted.
            const TRegKeyInfo info = reg->GetKeyInfo();
            reg->CloseKey();
            const bool empty = info.NumSubKeys == 0 && info.NumValues == 0;
            if (empty || !IsRegisteredAlias(GetDatabases(), DecodeRegistryKeyName(name)))
                reg->DeleteKey(path);
        } catch (const std::exception&) {
            // The exception may have left the key open, so it is closed before the next name is
            // tried.
            reg->CloseKey();
        }
    }
    // The parent is opened afresh to count what the loop left; with no subkeys and no values it is
    // removed as well.
    if (reg->OpenKey(key, false)) {
        const TRegKeyInfo info = reg->GetKeyInfo();
        reg->CloseKey();
        if (info.NumSubKeys == 0 && info.NumValues == 0)
            reg->DeleteKey(key);
    }
}

} // namespace harlock
