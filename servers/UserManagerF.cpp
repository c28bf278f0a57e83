#include "servers/UserManagerF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBSmallObjects.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/BaseServer.h"
#include "servers/IBUserEditF.h"
#include "servers/IFServer.h"
#include "shell/BaseChildF.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/TolvBaseF.h"
#include "foundation/util/StringHelpers.h"
#include "widgets/core/Actions.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QComboBox>

namespace harlock {

namespace {

QString Loc(const char* id, const char* text)
{
    return LocalizeMessage(QString::fromLatin1(id), QString::fromUtf8(text));
}

constexpr int kUserRole = Qt::UserRole + 1;

bool IsPublic(const QByteArray& name)
{
    return name.compare("PUBLIC", Qt::CaseInsensitive) == 0;
}

void ShowError(const QString& text)
{
    if (const auto& show = ServerUIHooks().ErrorMessage)
        show(text, {});
}

// The explorer's Users folder of the host reads again.
void RefreshHostFolders(TIFHost* host)
{
    IExplorerWindow* explorer = GetExplorerWindow();
    if (explorer && host)
        explorer->RebuildHostNode(FormatHostName(QString::fromUtf8(host->GetName()),
                                                 QString::fromUtf8(host->GetPort()),
                                                 int32_t(host->GetConnectionType())),
                                  false);
}

// Revokes the user's role memberships in the host's connected databases.
void RevokeAllRoles(TIFHost* host, TIFUser* user)
{
    TMetaRepository* repository = TIFServer::Repository();
    TMetaDatabases* databases = repository ? repository->Databases() : nullptr;
    for (int32_t i = 0; databases && i < databases->Count(); ++i) {
        auto* database = qobject_cast<TIFDatabase*>(databases->GetItem(i));
        if (!database || !database->GetConnected() || FindDatabaseHost(database) != host)
            continue;
        auto* roles = qobject_cast<TIFRoles*>(database->GetObjectCollection(ifobRole));
        if (!roles)
            continue;
        roles->Refresh();
        for (int32_t r = 0; r < roles->Count(); ++r)
            user->RevokeRole(roles->GetItem(r)->GetName(), roles);
    }
    ApplyRoleMemberships(repository);
}

} // namespace

TfmUserManager::TfmUserManager(QWidget* parent) : TfmIBHostWithList(parent)
{
    setObjectName(QStringLiteral("fmUserManager"));
    aAdd->setText(QStringLiteral("Add User..."));
    aAdd->SetHint(QStringLiteral("Add User"));
    aAdd->SetImageIndex(189);
    aEdit->setText(QStringLiteral("Edit User..."));
    aEdit->SetImageIndex(447);
    aDelete->setText(QStringLiteral("Delete User"));
    aDelete->SetImageIndex(190);
    tlList->CreateColumn(QStringLiteral("User Name"), QStringLiteral("tlcUserName"))->SetWidth(140);
    tlList->CreateColumn(QStringLiteral("First Name"), QStringLiteral("tlcUserFirstName"))->SetWidth(110);
    tlList->CreateColumn(QStringLiteral("Middle Name"), QStringLiteral("tlcUserMiddleName"))->SetWidth(110);
    tlList->CreateColumn(QStringLiteral("Last Name"), QStringLiteral("tlcUserLastname"))->SetWidth(110);
    tlList->SetShowHeader(true);
    UpdateCaption();
    ObjectActionsUpdate();
}

QString TfmUserManager::GetObjectName() const
{
    return Loc("sUserManager", "User Manager");
}

void TfmUserManager::UpdateCaption()
{
    QString caption = Loc("sUserManager", "User Manager");
    if (cbServers && cbServers->currentIndex() > 0)
        caption += QStringLiteral(" - [%1]").arg(cbServers->currentText());
    setWindowTitle(caption);
    TfmIBHostWithList::UpdateCaption();
}

void TfmUserManager::showEvent(QShowEvent* event)
{
    TfmIBHostWithList::showEvent(event);
    if (FShownOnce)
        return;
    FShownOnce = true;
    if (FHostName.isEmpty())
        return;
    // The display text, else the first registered host of that name.
    if (cbServers->findText(FHostName) > 0) {
        SelectHostText(FHostName);
        return;
    }
    TIFHosts* hosts = TIFServer::RegisteredHosts();
    for (int32_t i = 0; hosts && i < hosts->Count(); ++i)
        if (QString::fromUtf8(hosts->GetItem(i)->GetName()) == FHostName) {
            TIFHost* host = hosts->GetItem(i);
            SelectHostText(FormatHostName(FHostName, QString::fromUtf8(host->GetPort()),
                                          int32_t(host->GetConnectionType())));
            return;
        }
}

void TfmUserManager::RefreshContent()
{
    TfmIBHostWithList::RefreshContent();
    if (FHost)
        RefreshUsers({}, false, false);
}

void TfmUserManager::RefreshData()
{
    RefreshUsers({}, false, true);
}

TIFUser* TfmUserManager::FocusedUser() const
{
    TcxTreeListNode* node = tlList->FocusedNode();
    return node ? qobject_cast<TIFUser*>(node->data(0, kUserRole).value<QObject*>()) : nullptr;
}

void TfmUserManager::RefreshUsers(const QString& name, bool keepPosition, bool refresh)
{
    int index = -1;
    if (keepPosition)
        if (TcxTreeListNode* node = tlList->FocusedNode())
            index = tlList->indexOfTopLevelItem(node);
    tlList->Clear();
    TIFHost* host = GetRegisteredHost();
    if (!host || !host->GetConnected()) {
        ObjectActionsUpdate();
        return;
    }
    TIFUsers* users = host->Users();
    StartWait();
    try {
        if (refresh)
            users->Refresh();
        else
            users->CheckRefresh();
    } catch (const std::exception& error) {
        ShowError(QString::fromUtf8(error.what()));
    }
    StopWait();
    tlList->setUpdatesEnabled(false);
    for (int32_t i = 0; i < users->Count(); ++i) {
        TIFUser* user = users->GetItem(i);
        TcxTreeListNode* node = tlList->Add();
        node->SetTexts(0, QString::fromUtf8(user->GetName()));
        node->SetTexts(1, user->GetFirstName());
        node->SetTexts(2, QString::fromUtf8(user->GetMiddleName()));
        node->SetTexts(3, user->GetLastName());
        node->SetImageIndex(10);
        node->setData(0, kUserRole, QVariant::fromValue<QObject*>(user));
        if (!name.isEmpty() && node->Texts(0) == name)
            index = i;
    }
    tlList->setUpdatesEnabled(true);
    if ((index < 0 || index >= tlList->Count()) && tlList->Count() > 0)
        index = 0;
    if (index >= 0) {
        tlList->SetFocusedNode(tlList->Items(index));
        tlList->Items(index)->setSelected(true);
    }
    ObjectActionsUpdate();
}

bool TfmUserManager::CanAdd() const
{
    TIFHost* host = GetRegisteredHost();
    return IsHostConnected() && host->GetAuthType() != atWin32;
}

bool TfmUserManager::CanEdit() const
{
    TIFUser* user = FocusedUser();
    return IsHostConnected() && user && !IsPublic(user->GetName()) && !user->IsDirectoryUser();
}

bool TfmUserManager::CanDelete() const
{
    return CanEdit();
}

void TfmUserManager::AddItem()
{
    TIFHost* host = GetRegisteredHost();
    if (!host || !CanAdd())
        return;
    TIFUser* user = host->Users()->Add();
    if (!NewUser(user)) {
        delete user;
        return;
    }
    const QString name = QString::fromUtf8(user->GetName());
    RefreshUsers(name, false, true);
    RefreshHostFolders(host);
}

void TfmUserManager::EditItem()
{
    TIFHost* host = GetRegisteredHost();
    TIFUser* user = FocusedUser();
    if (!host || !user || !CanEdit())
        return;
    const QString name = QString::fromUtf8(user->GetName());
    if (!EditUser(user))
        return;
    RefreshUsers(name, false, true);
    RefreshHostFolders(host);
}

void TfmUserManager::DeleteItem()
{
    TIFHost* host = GetRegisteredHost();
    TIFUser* user = FocusedUser();
    if (!host || !user || !CanDelete())
        return;
    const QString name = QString::fromUtf8(user->GetName());
    const auto& ask = ServerUIHooks().AskYesNo;
    const QString question = Loc("sSureDeleteUser", "Are you sure that you want to delete user %s ?")
                                 .replace(QStringLiteral("%s"), name);
    if (!ask || !ask(question))
        return;
    try {
        // No grant outlives the user: a new user of the same name would inherit it.
        RevokeAllRoles(host, user);
        user->AddModification(mkDropped);
        user->Commit();
        RefreshHostFolders(host);
    } catch (const ETransactionRollback&) {
    } catch (const std::exception& error) {
        user->ClearModifications(false);
        ShowError(QString::fromUtf8(error.what()));
    }
    RefreshUsers({}, true, true);
}

TfmUserManager* FindUserManager()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<TfmUserManager*>(widget))
            return window;
        if (auto* window = widget->findChild<TfmUserManager*>())
            return window;
    }
    return nullptr;
}

TfmUserManager* ShowUserManager(const QString& hostName, const QString& port, int32_t tunnelKind)
{
    TfmUserManager* window = FindUserManager();
    if (!window)
        window = CreateForm<TfmUserManager>();
    window->show();
    window->SelectHostText(FormatHostName(hostName, port, tunnelKind));
    window->raise();
    return window;
}

void RegisterUserManagerCreator()
{
    // One user manager at a time: an open one is shown again.
    RegisterFormCreator(creators::kUserManager, [](QObject*) -> QObject* {
        if (TfmUserManager* open = FindUserManager())
            return open;
        return CreateForm<TfmUserManager>();
    });
}

} // namespace harlock
