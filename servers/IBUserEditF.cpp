/*
 * Runs the editor for a server user and writes the result. NewUser and EditUser open the dialog
 * through RunUserEditor; role changes made in it are only recorded on the role objects of the
 * chosen databases. After OK the user is written first and the recorded memberships second, both
 * in workers behind a waiting frame. Cancelling the dialog or the user's write drops the recorded
 * memberships, since they live in the shared repository and would outlast the dialog.
 */
#include "servers/IBUserEditF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBSmallObjects.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/BaseServer.h"
#include "servers/IFEditorHelpers.h"
#include "servers/IFServer.h"
#include "servers/UserEditParts.h"
#include "settings/IBOptions.h"
#include "shell/BaseDBDependF.h"
#include "shell/GlobalDm.h"
#include "shell/TolvBaseF.h"
#include "widgets/core/Controls.h"
#include "widgets/pages/PageControl.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>
#include <vector>

namespace harlock {

namespace {

void ShowError(const QString& text)
{
    // Without an installed hook the message is dropped silently.
    if (const auto& show = ServerUIHooks().ErrorMessage)
        show(text, {});
}

bool IsPublic(const QByteArray& name)
{
    return name.compare("PUBLIC", Qt::CaseInsensitive) == 0;
}

int RunDialog(TfmUserEdit* dialog)
{
    // An installed runner takes the place of the modal loop, and its result is treated like that
    // of exec.
    if (UserEditRunner())
        return UserEditRunner()(dialog);
    return dialog->exec();
}

// Server work that outlasts this shows the waiting frame.
constexpr int kWaitBeforeFrameMs = 250;

// Forgets memberships the dialog recorded but did not write.
void DropRecordedRoles()
{
    TMetaRepository* repository = TIFServer::Repository();
    TMetaDatabases* databases = repository ? repository->Databases() : nullptr;
    // All registered databases are walked, not just the one last chosen, because the user can
    // switch databases and record changes in several of them.
    for (int32_t i = 0; databases && i < databases->Count(); ++i) {
        auto* database = qobject_cast<TIFDatabase*>(databases->GetItem(i));
        auto* roles = database ? qobject_cast<TIFRoles*>(database->GetObjectCollection(ifobRole)) : nullptr;
        ForgetRecordedMembers(roles);
    }
}

} // namespace

std::function<int(TfmUserEdit* dialog)>& UserEditRunner()
{
    // Returned by reference, so a caller installs a runner by assigning to it; an empty function
    // restores exec.
    static std::function<int(TfmUserEdit*)> runner;
    return runner;
}

TfmUserEdit::TfmUserEdit(QWidget* parent) : TBaseUserEdit(parent)
{
    setObjectName(QStringLiteral("fmUserEdit"));
    resize(560, 400);
    tsProperty = AddPage(QStringLiteral("tsProperty"), QStringLiteral("User"), 1002, -1, 10120);
    tsRoles = AddPage(QStringLiteral("tsRoles"), QStringLiteral("Roles"), 2000, -1, 10120);

    auto* form = new QFormLayout(tsProperty);
    auto* grid = new QGridLayout(tsRoles);
    grid->addWidget(new QLabel(QStringLiteral("Database"), tsRoles), 0, 0);
    cbDatabase = Named("cbDatabase", new QComboBox(tsRoles));
    grid->addWidget(cbDatabase, 0, 1, 1, 2);
    AddUserParts(tsProperty, form, grid, 1, QStringLiteral(" Available Roles"),
                 QStringLiteral(" Selected Roles"));
    // activated fires only for a choice by the user, so the setCurrentIndex calls in FillDatabases
    // and ChooseDatabase do not start another reading of roles.
    connect(cbDatabase, &QComboBox::activated, this, [this](int index) { ChooseDatabase(index); });
}

void TfmUserEdit::SetupNewUser(TIFUser* user)
{
    FUser = user;
    FNew = true;
    // A new user's name can still change in the edit, so ChooseDatabase reads it from there and no
    // fixed member name is kept.
    FMemberName.clear();
    TBaseServer* server = GetBaseServer();
    setWindowTitle(Loc("sNew", "New") + QLatin1Char(' ') +
                   (server ? server->GetKindCaption(nkUser) : QStringLiteral("User")));
    QString name = QString::fromUtf8(user->GetName());
    // The name comes from the user object, else from the template in the settings, else it is
    // NEW_USER. With a host it is then made unique among that host's users.
    if (name.isEmpty()) {
        TIBAppSettings* settings = GetAppSettings();
        name = settings ? QString::fromUtf8(settings->GetObjectNameTemplate(ogUsers)) : QString();
        if (name.isEmpty())
            name = QStringLiteral("NEW_USER");
    }
    if (TIFHost* host = user->GetHost()) {
        name = MakeUniqueItemName(host->Users(), name);
        SetHostName(QString::fromUtf8(host->GetName()));
    }
    edName->setText(name.toUpper());
    edFirstName->setText(user->GetFirstName());
    edMiddleName->setText(QString::fromUtf8(user->GetMiddleName()));
    edLastName->setText(user->GetLastName());
}

void TfmUserEdit::SetupEditUser(TIFUser* user)
{
    FUser = user;
    FNew = false;
    TBaseServer* server = GetBaseServer();
    const QString name = QString::fromUtf8(user->GetName());
    setWindowTitle(server ? server->GetActionCaption(TBaseServer::oaEdit, nkUser, name) : name);
    edName->setText(name);
    // The name identifies the existing user on the server and in the role member lists, so it
    // cannot be changed here.
    edName->setEnabled(false);
    edFirstName->setText(user->GetFirstName());
    edMiddleName->setText(QString::fromUtf8(user->GetMiddleName()));
    edLastName->setText(user->GetLastName());
    FMemberName = name;
    if (TIFHost* host = user->GetHost())
        SetHostName(QString::fromUtf8(host->GetName()));
}

void TfmUserEdit::SetHostName(const QString& host)
{
    FHostName = host;
    FillDatabases();
}

void TfmUserEdit::FillDatabases()
{
    cbDatabase->clear();
    lbAvailable->clear();
    lbSelected->clear();
    TMetaRepository* repository = TIFServer::Repository();
    TMetaDatabases* databases = repository ? repository->Databases() : nullptr;
    const bool any = databases && databases->Count() > 0;
    // The page depends on whether any database is registered at all; the list can still be empty
    // when none of them belongs to this host.
    if (QWidget* node = tsRoles)
        node->setEnabled(any);
    if (!any)
        return;
    for (int32_t i = 0; i < databases->Count(); ++i) {
        auto* database = qobject_cast<TIFDatabase*>(databases->GetItem(i));
        // The host name must match exactly, including case. Databases that need a login prompt are
        // left out.
        if (!database || QString::fromUtf8(database->GetHost()) != FHostName ||
            database->IsLoginPromptNeeded())
            continue;
        // The item holds a plain pointer to the repository's database and does not own it. It is
        // stored as QObject*, and the readers must ask for that same type.
        cbDatabase->addItem(QString::fromUtf8(database->GetAlias()),
                            QVariant::fromValue<QObject*>(database));
    }
    // Adding the first item to an empty combo box selects it. Clearing the selection means that no
    // database counts as chosen until the user picks one.
    cbDatabase->setCurrentIndex(-1);
}

TIFRoles* TfmUserEdit::ChosenRoles() const
{
    // With no selection the item data is empty and the cast gives null, so callers get nullptr
    // both for no choice and for a closed connection.
    auto* database = qobject_cast<TIFDatabase*>(cbDatabase->currentData().value<QObject*>());
    if (!database || !database->GetConnected())
        return nullptr;
    return qobject_cast<TIFRoles*>(database->GetObjectCollection(ifobRole));
}

void TfmUserEdit::ChooseDatabase(int index)
{
    // Cleared before the checks below, so an early return does not leave the roles of the previous
    // database on show.
    lbAvailable->clear();
    lbSelected->clear();
    cbDatabase->setCurrentIndex(index);
    auto* database = qobject_cast<TIFDatabase*>(cbDatabase->itemData(index).value<QObject*>());
    if (!database)
        return;
    if (!database->GetConnected()) {
        const auto& ask = ServerUIHooks().AskYesNo;
        const QString text =
            Loc("sNotActiveConnect",
                "The database '%s' is not active. Do you wish to connect to this database right now?")
                .replace(QStringLiteral("%s"), QString::fromUtf8(database->GetAlias()));
        // The answer is not kept: if the user declines or the connection fails, ChosenRoles finds
        // the database unconnected and the lists stay empty.
        if (ask && ask(text))
            if (IExplorerWindow* explorer = GetExplorerWindow())
                explorer->ConnectDatabase(database, true);
    }
    TIFRoles* roles = ChosenRoles();
    if (!roles)
        return;
    if (!RefreshRolesInWorker(database, roles, this)) {
        ShowError(Loc("sRefreshRolesCancelled", "The reading of the roles was cancelled"));
        return;
    }
    // Membership is looked up under the name typed so far for a new user, and under the stored
    // name for an existing one.
    const QString member = FNew ? edName->text().trimmed() : FMemberName;
    for (int32_t i = 0; i < roles->Count(); ++i) {
        TIFRole* role = roles->GetItem(i);
        const QString name = QString::fromUtf8(role->GetName());
        (role->GetRoleMembers().contains(member) ? lbSelected : lbAvailable)->addItem(name);
    }
}

void TfmUserEdit::AddRoles(const QStringList& names)
{
    TIFRoles* roles = ChosenRoles();
    if (!FUser || !roles)
        return;
    // The user object needs the typed name before roles are granted to it, as SaveToUser runs only
    // after OK.
    if (FNew)
        FUser->SetName(edName->text().trimmed().toUtf8());
    for (const QString& name : names) {
        // This records the grant in the role collection; the statements run in
        // ApplyRoleMembershipsInWorker after OK.
        FUser->GrantRole(name.toUtf8(), roles);
        for (QListWidgetItem* item : lbAvailable->findItems(name, Qt::MatchExactly))
            delete item;
        lbSelected->addItem(name);
    }
}

void TfmUserEdit::RemoveRoles(const QStringList& names)
{
    TIFRoles* roles = ChosenRoles();
    if (!FUser || !roles)
        return;
    for (const QString& name : names) {
        // Recorded like a grant, and the name moves back to the available list at once, before
        // anything is written.
        FUser->RevokeRole(name.toUtf8(), roles);
        for (QListWidgetItem* item : lbSelected->findItems(name, Qt::MatchExactly))
            delete item;
        lbAvailable->addItem(name);
    }
}

void TfmUserEdit::SaveToUser()
{
    if (!FUser)
        return;
    if (FNew)
        FUser->SetName(edName->text().trimmed().toUtf8());
    // An empty field means that no new password is set, so an existing user can be edited without
    // retyping it.
    if (!edPassword->text().isEmpty())
        FUser->SetPassword(edPassword->text().toUtf8());
    FUser->SetFirstName(edFirstName->text().trimmed());
    FUser->SetMiddleName(edMiddleName->text().trimmed().toUtf8());
    FUser->SetLastName(edLastName->text().trimmed());
}

void TfmUserEdit::done(int result)
{
    // Only OK is held back by differing passwords, and the dialog then stays open; Cancel closes
    // it regardless.
    if (result == QDialog::Accepted && !PasswordsMatch())
        return;
    TfmDialogTree::done(result);
}

namespace {

// Shows the editor in its mode and writes the user after OK in a worker behind the waiting
// frame over waitOn, then the role memberships recorded meanwhile: a new user's failure
// goes to the database-error box, an edited user's to the error box; a rollback is silent.
// A cancelled write is said (the server may still make it) and sets cancelled.
bool RunUserEditor(TIFUser* user, bool isNew, QWidget* waitOn, bool* cancelled)
{
    // The dialog outlives the write because the error branch for a new user still needs its object
    // name.
    std::unique_ptr<TfmUserEdit> dialog(CreateForm<TfmUserEdit>());
    if (isNew)
        dialog->SetupNewUser(user);
    else
        dialog->SetupEditUser(user);
    if (RunDialog(dialog.get()) != QDialog::Accepted) {
        DropRecordedRoles();
        return false;
    }
    dialog->SaveToUser();
    const QString name = QString::fromUtf8(user->GetName());
    try {
        if (!WriteUserInWorker(user, waitOn)) {
            // The write was given up, so the pending changes of the user object and the recorded
            // roles are both discarded.
            user->ClearModifications(false);
            DropRecordedRoles();
            if (cancelled)
                *cancelled = true;
            ShowError(
                (isNew ? Loc("sAddUserCancelled",
                             "The adding of user %s was cancelled; the server may still make it")
                       : Loc("sEditUserCancelled",
                             "The change of user %s was cancelled; the server may still make it"))
                    .replace(QStringLiteral("%s"), name));
            return false;
        }
        // By now the user has been written, so cancelling the roles is only reported: the function
        // still returns true and leaves cancelled untouched.
        if (!ApplyRoleMembershipsInWorker(waitOn))
            ShowError(Loc("sUserRolesCancelled", "The change of the roles of user %s was "
                                                 "cancelled; the server may still make it")
                          .replace(QStringLiteral("%s"), name));
    } catch (const ETransactionRollback&) {
        return false;
    } catch (const std::exception& error) {
        if (!isNew)
            ShowError(QString::fromUtf8(error.what()));
        else if (IServerKind* kind = GetServerKind())
            kind->ShowDatabaseError(error, dialog->objectName());
        return false;
    }
    return true;
}

} // namespace

// CommitThrough hands over the service call as a function, and this code decides only where it
// runs. RunUserEditor takes a false result as a cancelled write.
bool WriteUserInWorker(TIFUser* user, QWidget* waitOn)
{
    // The service does not stop a call: on a silent server Cancel ends the wait after its
    // bound and the call is left to end by itself.
    return user->CommitThrough([waitOn](const std::function<void()>& call) {
        return RunServerWork(
            call, [] {}, waitOn, kWaitBeforeFrameMs, {}, {}, true);
    });
}

bool ApplyRoleMembershipsInWorker(QWidget* waitOn)
{
    TMetaRepository* repository = TIFServer::Repository();
    TMetaDatabases* databases = repository ? repository->Databases() : nullptr;
    // Turns false at the first cancellation. Later databases then run no statements, but the loop
    // still visits them to forget their recorded members.
    bool whole = true;
    for (int32_t i = 0; databases && i < databases->Count(); ++i) {
        auto* database = qobject_cast<TIFDatabase*>(databases->GetItem(i));
        if (!database || !database->GetConnected())
            continue;
        auto* roles = qobject_cast<TIFRoles*>(database->GetObjectCollection(ifobRole));
        // Set up here; the worker only runs the statements and counts the roles done.
        std::vector<std::pair<QPointer<TIFRole>, QStringList>> changed;
        // Roles without statements are left out, so a database with no changes starts no worker.
        // The QPointer turns null if a role is deleted while the worker runs, which takeDone
        // checks for.
        for (int32_t r = 0; roles && r < roles->Count(); ++r)
            if (QStringList statements = RoleMembershipStatements(roles->GetItem(r));
                !statements.isEmpty())
                changed.emplace_back(roles->GetItem(r), std::move(statements));
        if (changed.empty())
            continue;
        // Counts roles whose statements have all run. If the third of three roles throws, done is
        // 2, and takeDone accepts the first two only.
        size_t done = 0;
        const auto takeDone = [&] {
            for (size_t r = 0; r < done; ++r)
                if (TIFRole* role = changed[r].first) {
                    role->TakeLoadedMembers();
                    role->ClearModifications(false);
                }
        };
        try {
            if (whole && !RunCancellableModelWork(
                             database,
                             [&] {
                                 for (; done < changed.size(); ++done)
                                     ExecuteRoleStatements(database, changed[done].second);
                             },
                             waitOn, kWaitBeforeFrameMs))
                whole = false;
        } catch (...) {
            // The roles written before the error are accepted first, so that their objects match
            // what was run. The rethrow then ends the whole loop, and later databases are not
            // visited.
            takeDone();
            throw;
        }
        // Must come before the forgetting below, so that finished roles have their new members
        // taken over and only the rest is dropped.
        takeDone();
        if (!whole)
            ForgetRecordedMembers(roles);
    }
    return whole;
}

bool RefreshRolesInWorker(TIFDatabase* database, TIFRoles* roles, QWidget* waitOn)
{
    // Gives false when the user cancels the wait; ChooseDatabase then reports it and leaves both
    // lists empty.
    return RunCancellableModelWork(
        database, [roles] { roles->Refresh(); }, waitOn, kWaitBeforeFrameMs);
}

bool NewUser(TIFUser* user, QWidget* waitOn, bool* cancelled)
{
    // A user without a host is refused before a dialog opens, as there is no server to create it
    // on.
    return user && user->GetHost() && RunUserEditor(user, true, waitOn, cancelled);
}

bool EditUser(TIFUser* user, QWidget* waitOn, bool* cancelled)
{
    // PUBLIC stands for all users and is no account of its own, so it is refused in any letter
    // case. The null test must come first because the name is read from the user.
    return user && !IsPublic(user->GetName()) && RunUserEditor(user, false, waitOn, cancelled);
}

} // namespace harlock
