#include "explorer/plugins/PluginManager.h"

#include "explorer/plugins/PluginsProcs.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/PropRoutines.h"
#include "platform/DeferredDeleteHold.h"
#include "platform/Registry.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/ImageLists.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>

namespace harlock {

namespace {

const QString kItemPrefix = QStringLiteral("IBplugin_");

QString NotPluginText()
{
    return LocalizeMessage(QStringLiteral("sNotPlugin"), QStringLiteral("This library is not Dunmere Plugin!"));
}

QString UnableToLoadText()
{
    return LocalizeMessage(QStringLiteral("sUnableToLoadPlugin"), QStringLiteral("Unable to load plugin!"));
}

// "Unable to load plugin!" and, when known, why.
QString LoadFailureText(const QString& reason)
{
    return reason.isEmpty() ? UnableToLoadText() : UnableToLoadText() + QStringLiteral("\n\n") + reason;
}

void ShowError(const QString& text)
{
    if (PluginDialogs().Error)
        PluginDialogs().Error(text);
}

QByteArray TextOf(const char* text) { return text ? QByteArray(text) : QByteArray(); }

} // namespace

int GetObjectEditorKind(int editor)
{
    static const int kinds[] = {-1, 64, 2, 28, 26, 60, 59, 87, 3, 4, 5, 19, 89};
    return editor >= 1 && editor <= 12 ? kinds[editor] : -1;
}

// ---- registrations

TIBPluginRegistration::TIBPluginRegistration(TCollection* collection) : TCollectionItem(collection) {}

TIBPluginRegistration::~TIBPluginRegistration()
{
    if (Library)
        Library->Unload();
}

void TIBPluginRegistration::Assign(TPersistent* source)
{
    auto* other = qobject_cast<TIBPluginRegistration*>(source);
    if (!other) {
        TCollectionItem::Assign(source);
        return;
    }
    PathTo = other->PathTo;
    PluginName = other->PluginName;
    Description = other->Description;
    IsCommonTool = other->IsCommonTool;
    PluginObjectEditors = other->PluginObjectEditors;
    MenuCaption = other->MenuCaption;
    MenuShortCut = other->MenuShortCut;
    OptionsMenuCaption = other->OptionsMenuCaption;
    OptionsMenuShortCut = other->OptionsMenuShortCut;
    PluginKind = other->PluginKind;
    HasOptions = other->HasOptions;
    PlaceOnToolbar = other->PlaceOnToolbar;
    Active = other->Active;
    UnloadAfterExecute = other->UnloadAfterExecute;
    DeleteOnRestart = other->DeleteOnRestart;
    MenuPath = other->MenuPath;
    ImageIndex = other->ImageIndex;
    Picture = other->Picture;
    Library = other->Library;
    Sheets = other->Sheets;
    Execute = other->Execute;
    OptionsExecute = other->OptionsExecute;
    CreateControls = other->CreateControls;
    RefreshControls = other->RefreshControls;
    DestroyControls = other->DestroyControls;
}

bool TIBPluginRegistration::HasEditor(int editor) const
{
    return editor >= 0 && editor < 16 && (int(PluginObjectEditors) & (1 << editor)) != 0;
}

TIBPluginRegistrations::TIBPluginRegistrations(QObject* owner)
    : TCollection(ItemClassOf<TIBPluginRegistration>(), owner)
{
}

int TIBPluginRegistrations::IndexOfPath(const QByteArray& path) const
{
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->PathTo == path)
            return i;
    return -1;
}

// ---- menu-path tree

TIBPluginTree::~TIBPluginTree() = default;

TIBPluginTreeItem* TIBPluginTree::Add(std::unique_ptr<TIBPluginTreeItem> item)
{
    item->FParent = this;
    FChildren.push_back(std::move(item));
    return FChildren.back().get();
}

bool TIBPluginTree::Remove(const TIBPluginTree* item)
{
    for (size_t i = 0; i < FChildren.size(); ++i) {
        if (FChildren[i].get() == item) {
            FChildren.erase(FChildren.begin() + std::ptrdiff_t(i));
            return true;
        }
        if (FChildren[i]->Remove(item))
            return true;
    }
    return false;
}

TIBPluginTreeItem* TIBPluginTree::FindRegistration(const TIBPluginRegistration* registration) const
{
    for (const auto& child : FChildren) {
        if (!child->IsFolder && child->Registration == registration)
            return child.get();
        if (TIBPluginTreeItem* found = child->FindRegistration(registration))
            return found;
    }
    return nullptr;
}

void TIBPluginTree::Clear() { FChildren.clear(); }

// ---- manager

TIBPluginManager::TIBPluginManager(QObject* parent)
    : TPersistent(parent), FItems(new TIBPluginRegistrations(this)), FHostApi(PluginHostApi())
{
}

TIBPluginManager::~TIBPluginManager()
{
    FTree.Clear();
    for (auto& [item, command] : FCommands)
        command.reset();
}

bool TIBPluginManager::Validate(TPluginLibrary& library, bool showErrors)
{
    auto info = library.ResolveAs<TGetPluginInfoProc>("get_plugin_info");
    bool valid = info && library.Resolve("plugin_execute") && library.Resolve("plugin_options_execute");
    if (valid) {
        TPluginInfo probe{};
        probe.Size = sizeof(TPluginInfo);
        valid = Call([&] { info(&probe); }) && probe.AbiVersion == PLUGIN_ABI_VERSION;
    }
    if (!valid && showErrors)
        ShowError(NotPluginText());
    return valid;
}

bool TIBPluginManager::RegisterLibrary(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    TPluginLibrary library;
    if (!library.Load(path)) {
        ShowError(LoadFailureText(library.ErrorString()));
        return false;
    }
    if (!Validate(library, true))
        return false;
    TPluginInfo info{};
    info.Size = sizeof(TPluginInfo);
    info.IsCommonTool = 1;
    info.PlaceOnToolbar = 1;
    info.UnloadAfterExecute = 1;
    auto get = library.ResolveAs<TGetPluginInfoProc>("get_plugin_info");
    if (!Call([&] { get(&info); }))
        return false;

    TIBPluginRegistration* r = FItems->Add();
    r->PathTo = path.toUtf8();
    r->PluginName = TextOf(info.PluginName);
    r->Description = QString::fromUtf8(TextOf(info.Description));
    r->MenuCaption = TextOf(info.MenuCaption);
    r->OptionsMenuCaption = TextOf(info.OptionsMenuCaption);
    r->IsCommonTool = info.IsCommonTool != 0;
    r->MenuShortCut = info.MenuShortCut;
    r->OptionsMenuShortCut = info.OptionsMenuShortCut;
    r->PluginKind = info.PluginKind;
    r->HasOptions = info.HasOptions != 0;
    r->PlaceOnToolbar = info.PlaceOnToolbar != 0;
    r->UnloadAfterExecute = info.UnloadAfterExecute != 0;
    r->PluginObjectEditors = TIBPluginRegistration::TIBObjectEditors(
        info.PluginObjectEditors ? int(info.PluginObjectEditors) : int(TIBPluginRegistration::oeNone));
    if (r->IsTabPlugin()) {
        r->IsCommonTool = false;
        r->UnloadAfterExecute = false;
    }
    r->Active = true;
    r->DeleteOnRestart = false;
    r->ImageIndex = -1;
    LoadGlyph(library, FItems->Count() - 1);
    return true;
}

bool TIBPluginManager::IsRegistered(const QString& path) const { return FItems->IndexOfPath(path.toUtf8()) >= 0; }

void TIBPluginManager::RemoveRegistration(int index)
{
    TIBPluginRegistration* r = Item(index);
    if (!r)
        return;
    if (r->IsTabPlugin() || !r->UnloadAfterExecute) {
        r->DeleteOnRestart = true;
        return;
    }
    if (r->Library)
        r->Library->Unload();
    if (r->IsCommonTool)
        if (TIBPluginTreeItem* leaf = FTree.FindRegistration(r))
            FTree.Remove(leaf);
    FItems->Delete(index);
}

void TIBPluginManager::RemoveRegistrationItem(TIBPluginRegistration* registration)
{
    if (registration)
        RemoveRegistration(FItems->IndexOf(registration));
}

void TIBPluginManager::RemoveAll()
{
    for (int i = Count() - 1; i >= 0; --i)
        RemoveRegistration(i);
}

void TIBPluginManager::LoadList()
{
    FTree.Clear();
    FItems->Clear();
    if (FRegistryKey.isEmpty())
        return;
    LoadCollectionFromRegistry(this, HKEY_CURRENT_USER, FRegistryKey);
    for (int i = 0; i < Count();) {
        TIBPluginRegistration* r = Item(i);
        if (r->DeleteOnRestart) {
            FItems->Delete(i);
            continue;
        }
        // Start-up loads no library: a registration whose file went becomes inactive.
        r->Active = r->Active && QFileInfo(QString::fromUtf8(r->PathTo)).isFile();
        if (r->Active)
            LoadGlyph(TPluginLibrary(), i);
        AddToMenuTree(r);
        ++i;
    }
}

void TIBPluginManager::SaveList()
{
    if (FRegistryKey.isEmpty())
        return;
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        reg.DeleteKey(FRegistryKey + QStringLiteral("\\Items"));
    }
    SaveCollectionToRegistry(this, HKEY_CURRENT_USER, FRegistryKey);
}

bool TIBPluginManager::Call(const std::function<void()>& call)
{
    TakePluginHostErrors();
    bool ok = true;
    try {
        call();
    } catch (...) {
        ok = false;
    }
    const QStringList errors = TakePluginHostErrors();
    if (!errors.isEmpty())
        ShowError(errors.join(QLatin1Char('\n')));
    return ok;
}

bool TIBPluginManager::LoadPluginLibrary(int index)
{
    TIBPluginRegistration* r = Item(index);
    if (!r)
        return false;
    if (r->Library && r->Library->IsLoaded())
        return true;
    FLoadedNoPlugin = false;
    FLoadError.clear();
    auto library = std::make_shared<TPluginLibrary>();
    if (!library->Load(QString::fromUtf8(r->PathTo))) {
        FLoadError = library->ErrorString();
        return false;
    }
    if (!Validate(*library, false)) {
        FLoadedNoPlugin = true;
        r->Active = false;
        return false;
    }
    r->Library = library;
    r->Execute = library->ResolveAs<TPluginExecuteProc>("plugin_execute");
    r->OptionsExecute = library->ResolveAs<TPluginOptionsExecuteProc>("plugin_options_execute");
    r->CreateControls = library->ResolveAs<TPluginControlsProc>("plugin_create_controls");
    r->RefreshControls = library->ResolveAs<TPluginRefreshControlsProc>("plugin_refresh_controls");
    r->DestroyControls = library->ResolveAs<TPluginControlsProc>("plugin_destroy_controls");
    if (r->ImageIndex < 0 && r->Picture.isNull())
        LoadGlyph(*library, index);
    return true;
}

namespace {

void FreeLibrary(TIBPluginRegistration* r)
{
    r->Library.reset();
    r->Execute = nullptr;
    r->OptionsExecute = nullptr;
    r->CreateControls = nullptr;
    r->RefreshControls = nullptr;
    r->DestroyControls = nullptr;
}

} // namespace

bool TIBPluginManager::Execute(QWidget* owner, int kind, const QByteArray& objectName, int index)
{
    TIBPluginRegistration* r = Item(index);
    if (!r)
        return false;
    const bool wasLoaded = r->Library && r->Library->IsLoaded();
    if (!LoadPluginLibrary(index)) {
        ShowError(FLoadedNoPlugin ? NotPluginText() : LoadFailureText(FLoadError));
        return false;
    }
    const QByteArray name = objectName;
    TPluginCallContext context{};
    context.ObjectKind = kind;
    context.ObjectName = name.constData();
    context.OwnerForm = owner;
    context.Registration = r;
    TPluginExecuteProc execute = r->Execute;
    std::shared_ptr<TPluginLibrary> keep = r->Library;
    {
        // The plug-in's loops serve events: a window closed meanwhile is deleted after the call.
        const TDeferredDeleteHold hold;
        Call([&] { execute(&context, &FHostApi); });
    }
    // The registration may have gone during the call.
    r = index < Count() && Item(index) == context.Registration ? r : nullptr;
    if (r && !wasLoaded && r->UnloadAfterExecute)
        FreeLibrary(r);
    return true;
}

bool TIBPluginManager::ExecuteOptions(int index)
{
    TIBPluginRegistration* r = Item(index);
    if (!r)
        return false;
    if (!LoadPluginLibrary(index)) {
        ShowError(FLoadedNoPlugin ? NotPluginText() : LoadFailureText(FLoadError));
        return false;
    }
    TPluginOptionsExecuteProc options = r->OptionsExecute;
    std::shared_ptr<TPluginLibrary> keep = r->Library;
    Call([&] { options(&FHostApi); });
    return true;
}

void TIBPluginManager::LoadGlyph(const TPluginLibrary& library, int index)
{
    TIBPluginRegistration* r = Item(index);
    if (!r)
        return;
    QByteArray png;
    if (auto image = library.ResolveAs<TPluginImageProc>("plugin_image")) {
        int64_t length = 0;
        const uint8_t* bytes = nullptr;
        Call([&] { bytes = image(&length); });
        if (bytes && length > 0)
            png = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(length));
    }
    if (png.isEmpty()) {
        QFile sidecar(QString::fromUtf8(r->PathTo) + QStringLiteral(".png"));
        if (sidecar.open(QIODevice::ReadOnly))
            png = sidecar.readAll();
    }
    const QImage picture = QImage::fromData(png);
    if (picture.isNull())
        return;
    r->Picture = QIcon(QPixmap::fromImage(picture));
    if (FImages)
        r->ImageIndex = FImages->Add(QPixmap::fromImage(picture));
}

void TIBPluginManager::AddToMenuTree(TIBPluginRegistration* registration)
{
    if (!registration || !registration->IsCommonTool)
        return;
    TIBPluginTree* node = &FTree;
    auto folder = [&node](const QByteArray& caption) {
        for (int i = 0; i < node->Count(); ++i)
            if (node->Child(i)->IsFolder && node->Child(i)->Caption == caption) {
                node = node->Child(i);
                return;
            }
        node = node->Add(std::make_unique<TIBPluginTreeItem>(true, caption, nullptr));
    };
    if (!registration->MenuPath.trimmed().isEmpty()) {
        const QList<QByteArray> parts = registration->MenuPath.split('\\');
        for (int i = 0; i + 1 < parts.size(); ++i)
            folder(parts[i]);
        if (const QByteArray rest = parts.last().trimmed(); !rest.isEmpty())
            folder(rest);
    }
    node->Add(std::make_unique<TIBPluginTreeItem>(false, registration->PluginName, registration));
}

QByteArray TIBPluginManager::GetMenuPath(const TIBPluginTreeItem* item)
{
    QList<QByteArray> parts;
    for (auto* p = item ? dynamic_cast<const TIBPluginTreeItem*>(item->Parent()) : nullptr; p && p->IsFolder;
         p = dynamic_cast<const TIBPluginTreeItem*>(p->Parent()))
        parts.prepend(p->Caption);
    return parts.join('\\');
}

QString TIBPluginManager::UniqueComponentName(const TBarManager* owner, const QString& prefix)
{
    if (!owner)
        return prefix + QLatin1Char('1');
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!owner->ItemByName(name))
            return name;
    }
}

// ---- commands

TBarItem* TIBPluginManager::MakeCommand(TBarManager* bars, QWidget* owner, int kind, const QByteArray& objectName,
                                        TIBPluginRegistration* r, bool options)
{
    auto* button = bars->AddItem<TBarButton>(options ? kItemPrefix + QStringLiteral("Options") +
                                                           QString::number(FItems->IndexOf(r))
                                                     : UniqueComponentName(bars, kItemPrefix));
    auto command = std::make_unique<TCommand>();
    command->ObjectName = objectName;
    command->Owner = owner;
    command->Options = options;
    command->Context.ObjectKind = kind;
    command->Context.OwnerForm = owner;
    command->Context.Registration = r;
    command->Context.ObjectName = command->ObjectName.constData();
    FCommands[button] = std::move(command);
    const QString caption = QString::fromUtf8(options ? r->OptionsMenuCaption : r->MenuCaption);
    button->SetCaption(caption);
    button->SetShortCut(options ? r->OptionsMenuShortCut : r->MenuShortCut);
    if (r->ImageIndex >= 0)
        button->SetImageIndex(r->ImageIndex);
    // Bars without an image list (the main window's) show the picture itself.
    if (!bars->Images() && !r->Picture.isNull())
        button->SetGlyph(r->Picture);
    button->SetEnabled(r->Active);
    button->OnClick = [this](TBarItem* sender) { CommandClick(sender); };
    return button;
}

void TIBPluginManager::BuildTreeLevel(TBarManager* bars, QWidget* owner, int kind, const QByteArray& objectName,
                                      const TIBPluginTree& level, TBarItemLinks& links)
{
    for (int i = 0; i < level.Count(); ++i) {
        TIBPluginTreeItem* node = level.Child(i);
        if (node->IsFolder) {
            auto* sub = bars->AddItem<TBarSubItem>(UniqueComponentName(bars, kItemPrefix));
            sub->SetCaption(QString::fromUtf8(node->Caption));
            BuildTreeLevel(bars, owner, kind, objectName, *node, sub->ItemLinks());
            links.Add(sub);
        } else if (node->Registration) {
            TBarItem* button = MakeCommand(bars, owner, kind, objectName, node->Registration, false);
            links.Add(button);
        }
    }
}

void TIBPluginManager::BuildMenuTreeItems(TBarManager* bars, QWidget* owner, int kind,
                                          const QByteArray& objectName, TBarSubItem* subMenu)
{
    if (!bars || !subMenu)
        return;
    BuildTreeLevel(bars, owner, kind, objectName, FTree, subMenu->ItemLinks());
}

void TIBPluginManager::BuildToolbarButtons(TBarManager* bars, QWidget* owner, int kind,
                                           const QByteArray& objectName, TBar* toolbar, int editor,
                                           bool commonTools)
{
    if (!bars || !toolbar)
        return;
    toolbar->ItemLinks().BeginUpdate();
    for (int i = 0; i < Count(); ++i) {
        TIBPluginRegistration* r = Item(i);
        if (!r->Active || !r->PlaceOnToolbar || r->IsCommonTool != commonTools || !r->HasEditor(editor) ||
            r->PluginKind != 0)
            continue;
        TBarItem* button = MakeCommand(bars, owner, kind, objectName, r, false);
        button->SetHint(QString::fromUtf8(r->MenuCaption).remove(QLatin1Char('&')));
        toolbar->ItemLinks().Add(button);
    }
    toolbar->ItemLinks().EndUpdate();
}

void TIBPluginManager::BuildOptionsMenu(TBarManager* bars, TBarSubItem* subMenu)
{
    if (!bars || !subMenu)
        return;
    bool first = true;
    for (int i = 0; i < Count(); ++i) {
        TIBPluginRegistration* r = Item(i);
        if (!r->Active || !r->HasOptions)
            continue;
        subMenu->ItemLinks().Add(MakeCommand(bars, nullptr, -1, {}, r, true), first);
        first = false;
    }
}

void TIBPluginManager::RemoveLinks(TBarItemLinks& links)
{
    for (int i = links.Count() - 1; i >= 0; --i) {
        TBarItem* item = links[i].Item;
        if (!item || !item->objectName().startsWith(kItemPrefix))
            continue;
        if (auto* sub = qobject_cast<TBarSubItem*>(item))
            RemoveLinks(sub->ItemLinks());
        links.Delete(i);
        FCommands.erase(item);
        item->Manager()->DeleteItem(item);
    }
}

void TIBPluginManager::RemoveMenuItems(TBarSubItem* subMenu)
{
    if (subMenu)
        RemoveLinks(subMenu->ItemLinks());
}

void TIBPluginManager::RemoveToolbarButtons(TBar* toolbar)
{
    if (toolbar)
        RemoveLinks(toolbar->ItemLinks());
}

int TIBPluginManager::BuildMainCommands(TBarManager* bars, QWidget* owner, TBar* pluginsBar,
                                        TBarSubItem* pluginsMenu, TBarSubItem* optionsMenu)
{
    RemoveMenuItems(pluginsMenu);
    RemoveToolbarButtons(pluginsBar);
    RemoveMenuItems(optionsMenu);
    if (bars && !FImages)
        FImages = bars->Images();
    BuildMenuTreeItems(bars, owner, -1, {}, pluginsMenu);
    BuildToolbarButtons(bars, owner, -1, {}, pluginsBar, oeNone, true);
    BuildOptionsMenu(bars, optionsMenu);
    return FTree.Count();
}

TIBPluginRegistration* TIBPluginManager::RegistrationOf(const TBarItem* item) const
{
    auto it = FCommands.find(item);
    return it == FCommands.end() ? nullptr : static_cast<TIBPluginRegistration*>(it->second->Context.Registration);
}

void TIBPluginManager::CommandClick(TBarItem* sender)
{
    auto it = FCommands.find(sender);
    if (it == FCommands.end())
        return;
    const TCommand& command = *it->second;
    const int index = FItems->IndexOf(static_cast<TIBPluginRegistration*>(command.Context.Registration));
    if (index < 0)
        return;
    if (command.Options)
        ExecuteOptions(index);
    else
        Execute(command.Owner, command.Context.ObjectKind, command.ObjectName, index);
}

TIBPluginManager* PluginManager()
{
    static auto* manager = new TIBPluginManager;
    return manager;
}

} // namespace harlock
