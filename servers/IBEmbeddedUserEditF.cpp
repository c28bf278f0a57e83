/*
 * Runs the modal editor that creates or changes an embedded user of a database, together with the
 * roles granted to it. The entry points at the end share one routine, which makes sure the
 * database is connected, prepares the dialog for a new or a named user, and runs it. Accepting the
 * dialog goes through done, which checks the passwords and calls Save, and a failed save leaves
 * the dialog open. Save writes the boxes into the user object and attaches the role changes as
 * extra statements, so both are applied in one call. The database has to be set before either
 * setup method, because the user and role collections are fetched through it.
 */
#include "servers/IBEmbeddedUserEditF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBSmallObjects.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/BaseServer.h"
#include "foundation/util/StringHelpers.h"
#include "servers/IFEditorHelpers.h"
#include "servers/KindIcons.h"
#include "servers/UserEditParts.h"
#include "settings/IBOptions.h"
#include "settings/Templates.h"
#include "shell/GlobalDm.h"
#include "shell/TolvBaseF.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "widgets/core/Controls.h"
#include "widgets/pages/PageControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

#include <memory>

namespace harlock {

namespace {

constexpr int kRoleImage = 54;

// Without an installed ErrorMessage hook the text is dropped silently.
void ShowError(const QString& text)
{
    if (const auto& show = ServerUIHooks().ErrorMessage)
        show(text, {});
}

// The range starts at -1, which is also the initial value, so an untouched box hands -1 to the
// user object. The form must already be installed on a widget, as the spin box takes that widget
// as its parent.
QSpinBox* AddSpin(QFormLayout* form, const char* name, const QString& caption)
{
    auto* spin = Named(name, new QSpinBox(form->parentWidget()));
    spin->setRange(-1, 0x7FFFFFFF);
    spin->setValue(-1);
    form->addRow(caption, spin);
    return spin;
}

// Moves items by exact, case-sensitive text. A name that is not found is skipped, and with
// duplicates just the first match moves. takeItem gives up ownership and addItem hands it to the
// other list, so the item keeps its icon and nothing is freed or copied.
void MoveItems(QListWidget* from, QListWidget* to, const QStringList& names)
{
    for (const QString& name : names) {
        const QList<QListWidgetItem*> found = from->findItems(name, Qt::MatchExactly);
        if (found.isEmpty())
            continue;
        to->addItem(from->takeItem(from->row(found.first())));
    }
}

// Connects the database for the dialog's lifetime when it is not connected yet.
class TConnectionScope {
public:
    explicit TConnectionScope(TIFDatabase* database) : FDatabase(database)
    {
        if (!database || database->GetConnected())
            return;
        try {
            // FOpened records that this object made the connection. A database that was connected
            // beforehand leaves it false, so the destructor does not disconnect it.
            FOpened = database->Connect();
        } catch (const std::exception& error) {
            ShowError(QString::fromUtf8(error.what()));
        }
    }
    ~TConnectionScope()
    {
        if (FOpened && FDatabase)
            try {
                // Destructors are noexcept by default, so an exception leaving this one would end
                // the program; a failed disconnect is swallowed instead.
                FDatabase->Disconnect();
            } catch (...) {
            }
    }
    bool Connected() const { return FDatabase && FDatabase->GetConnected(); }

private:
    // A QPointer turns null if the database object is destroyed while the dialog runs, and the
    // destructor and Connected both test for that.
    QPointer<TIFDatabase> FDatabase;
    bool FOpened = false;
};

// An installed runner takes the place of exec, and its return value is treated as the dialog
// result.
int RunDialog(TIBEmbeddedUserEdit* dialog)
{
    if (EmbeddedUserEditRunner())
        return EmbeddedUserEditRunner()(dialog);
    return dialog->exec();
}

} // namespace

// Returns a reference to the one static function object, so a caller installs a runner by
// assigning to the result. It starts empty, which means the real exec is used.
std::function<int(TIBEmbeddedUserEdit* dialog)>& EmbeddedUserEditRunner()
{
    static std::function<int(TIBEmbeddedUserEdit*)> runner;
    return runner;
}

TIBEmbeddedUserEdit::TIBEmbeddedUserEdit(QWidget* parent) : TBaseUserEdit(parent)
{
    setObjectName(QStringLiteral("IBEmbeddedUserEdit"));
    setWindowTitle(QStringLiteral("Embedded User Editor"));
    resize(560, 470);
    tsUser = AddPage(QStringLiteral("tsUser"), QStringLiteral("User"), 1000, -1, 10150);
    tsRoles = AddPage(QStringLiteral("tsRoles"), QStringLiteral("Roles"), 2000, -1, 10150);

    auto* form = new QFormLayout(tsUser);
    auto* grid = new QGridLayout(tsRoles);
    AddUserParts(tsUser, form, grid, 0, QStringLiteral("Available Roles"),
                 QStringLiteral("Selected Roles"));
    edSystemUserName = AddUserEdit(form, "edSystemUserName", QStringLiteral("System user name"));
    edGroupName = AddUserEdit(form, "edGroupName", QStringLiteral("Group name"));
    seGID = AddSpin(form, "seGID", QStringLiteral("GID"));
    seUID = AddSpin(form, "seUID", QStringLiteral("UID"));
    icbDefaultRole = Named("icbDefaultRole", new QComboBox(tsUser));
    form->addRow(QStringLiteral("Default role"), icbDefaultRole);
    chHasPrivilege =
        Named("chHasPrivilege", new QCheckBox(QStringLiteral("Database Owner"), tsUser));
    // Shown for information: the box cannot be clicked, and Save does not write it back.
    chHasPrivilege->setEnabled(false);
    form->addRow(QString(), chHasPrivilege);
    chActive = Named("chActive", new QCheckBox(QStringLiteral("Active"), tsUser));
    chActive->setChecked(true);
    form->addRow(QString(), chActive);

    connect(lbAvailable, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { AddRoles({item->text()}); });
    connect(lbSelected, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { RemoveRoles({item->text()}); });
}

TIFEmbeddedUsers* TIBEmbeddedUserEdit::Users() const
{
    return FDatabase ? qobject_cast<TIFEmbeddedUsers*>(FDatabase->GetObjectCollection(ifobEmbeddedUser))
                     : nullptr;
}

TIFRoles* TIBEmbeddedUserEdit::Roles() const
{
    return FDatabase ? qobject_cast<TIFRoles*>(FDatabase->GetObjectCollection(ifobRole)) : nullptr;
}

// Proposes a name from the template or the fixed default. Upper-casing comes before
// MakeUniqueItemName so that the name being tested for uniqueness is in its final case. The Active
// box is locked in its checked state, so Save creates the user as active.
void TIBEmbeddedUserEdit::SetupNew()
{
    FNew = true;
    TIBAppSettings* settings = GetAppSettings();
    QString name = settings ? QString::fromUtf8(settings->GetObjTemplates()->EmbeddedUsers.GetName())
                            : QString();
    if (name.isEmpty())
        name = QStringLiteral("NEW_EMB_USER");
    if (FDatabase && FDatabase->IsCapitalizingNames())
        name = name.toUpper();
    if (TIFEmbeddedUsers* users = Users())
        name = MakeUniqueItemName(users, name);
    FUserName = name;
    LoadRoles();
    edName->setText(name);
    chHasPrivilege->hide();
    chActive->setChecked(true);
    chActive->setEnabled(false);
}

bool TIBEmbeddedUserEdit::SetupEdit(const QString& name)
{
    FNew = false;
    TIFEmbeddedUsers* users = Users();
    if (!users || name.isEmpty())
        return false;
    // The names are refreshed before the lookup, so a user missing from the refreshed list makes
    // the setup fail rather than opening an empty editor.
    users->RefreshNames();
    TIFEmbeddedUser* user = users->FindByName(name.toUtf8());
    if (!user)
        return false;
    // Roles have to be loaded first: LoadUser picks the default role from the filled combo box and
    // moves the member roles out of the available list.
    LoadRoles();
    LoadUser(user);
    FUserName = QString::fromUtf8(user->GetName());
    // An existing user cannot be renamed here; Save finds it by FUserName and does not set its
    // name.
    edName->setEnabled(false);
    return true;
}

void TIBEmbeddedUserEdit::LoadRoles()
{
    lbAvailable->clear();
    lbSelected->clear();
    icbDefaultRole->clear();
    TIFRoles* roles = Roles();
    if (!roles)
        return;
    roles->CheckRefresh();
    const QIcon icon = ObjectKindIcon(kRoleImage);
    lbAvailable->setUpdatesEnabled(false);
    for (int32_t i = 0; i < roles->Count(); ++i) {
        const QString name = QString::fromUtf8(roles->GetItem(i)->GetName());
        lbAvailable->addItem(new QListWidgetItem(icon, name));
        icbDefaultRole->addItem(icon, name);
    }
    lbAvailable->setUpdatesEnabled(true);
    // A combo box selects its first entry when it is filled from empty. Clearing the selection
    // keeps that role from being saved as the default of a user who has none.
    icbDefaultRole->setCurrentIndex(-1);
}

void TIBEmbeddedUserEdit::LoadUser(TIFEmbeddedUser* user)
{
    if (!user)
        return;
    user->RefreshIfOutdated();
    edName->setText(QString::fromUtf8(user->GetName()));
    edLastName->setText(user->GetLastName());
    edMiddleName->setText(QString::fromUtf8(user->GetMiddleName()));
    edFirstName->setText(user->GetFirstName());
    edSystemUserName->setText(user->GetSystemUserName());
    edGroupName->setText(user->GetGroupName());
    seGID->setValue(user->GetGID());
    seUID->setValue(user->GetUID());
    // findText gives -1 for a role that is not listed, which leaves nothing selected.
    icbDefaultRole->setCurrentIndex(icbDefaultRole->findText(QString::fromUtf8(user->GetDefaultRole())));
    chHasPrivilege->setChecked(user->IsPrivileged());
    chActive->setChecked(user->GetActive());
    QStringList members;
    if (TIFRoles* roles = Roles())
        for (int32_t i = 0; i < roles->Count(); ++i)
            if (roles->GetItem(i)->GetRoleMembers().contains(QString::fromUtf8(user->GetName())))
                members << QString::fromUtf8(roles->GetItem(i)->GetName());
    MoveItems(lbAvailable, lbSelected, members);
}

void TIBEmbeddedUserEdit::AddRoles(const QStringList& names)
{
    MoveItems(lbAvailable, lbSelected, names);
}

void TIBEmbeddedUserEdit::RemoveRoles(const QStringList& names)
{
    MoveItems(lbSelected, lbAvailable, names);
}

// Returns true only once the changes are applied. A new user is added to the collection at once,
// so each failure after that point must go through undo, which deletes it again.
bool TIBEmbeddedUserEdit::Save()
{
    TIFEmbeddedUsers* users = Users();
    if (!users)
        return false;
    TIFEmbeddedUser* user = FNew ? users->Add() : users->FindByName(FUserName.toUtf8());
    if (!user)
        return false;
    if (FNew)
        user->SetName(edName->text().toUtf8());
    user->SetLastName(edLastName->text());
    user->SetMiddleName(edMiddleName->text().toUtf8());
    user->SetFirstName(edFirstName->text());
    user->SetSystemUserName(edSystemUserName->text());
    user->SetGroupName(edGroupName->text());
    user->SetGID(seGID->value());
    user->SetUID(seUID->value());
    user->SetDefaultRole(icbDefaultRole->currentText().toUtf8());
    // An empty password box means no change, so editing other fields leaves the password alone.
    if (!edPassword->text().isEmpty())
        user->SetPassword(edPassword->text().toUtf8());
    user->SetActive(chActive->isChecked());

    // The memberships run after the user's own statement, in the same run.
    TIFRoles* roles = Roles();
    const QString member = QString::fromUtf8(user->GetName());
    const QStringList selected = ListTexts(lbSelected, false);
    TIFCompileSequence memberships(nullptr);
    for (int32_t i = 0; roles && i < roles->Count(); ++i) {
        TIFRole* role = roles->GetItem(i);
        // Compares the selected list with the role's members. If the user belongs to A and only B
        // is selected, B gets a grant and A a revoke; a role both selected and already held gets
        // neither call.
        const bool wanted = selected.contains(QString::fromUtf8(role->GetName()));
        if (wanted && !role->GetRoleMembers().contains(member))
            user->GrantRole(role->GetName(), roles);
        else if (!wanted)
            user->RevokeRole(role->GetName(), roles);
        for (const QString& sql : RoleMembershipStatements(role)) {
            auto statement = std::make_unique<TIFCompileBlobStatement>(&memberships);
            statement->SetSQLText(sql);
            statement->SetArgumentText(QString::fromUtf8(role->GetName()));
            memberships.AddItem(std::move(statement));
        }
    }
    // A change of roles alone leaves the user object unmodified, so it is marked as altered to
    // give ApplyChanges something to carry the attached statements.
    if (memberships.Count() > 0 && !user->IsModified())
        user->AddModification(mkAltered);
    // The sequence is a local variable and the user keeps a pointer to it, so it must be detached
    // before returning, on success and on failure alike.
    user->SetAttachedSequence(memberships.Count() > 0 ? &memberships : nullptr);

    // Detaching comes first because the user may be deleted here. A new user is removed entirely,
    // while an existing one stays and only drops its pending modifications.
    auto undo = [&] {
        user->SetAttachedSequence(nullptr);
        ForgetRecordedMembers(roles);
        if (FNew)
            delete user;
        else
            user->ClearModifications(false);
    };
    try {
        user->ApplyChanges();
    } catch (const ETransactionRollback&) {
        undo();
        return false;
    } catch (const std::exception& error) {
        undo();
        ShowError(QString::fromUtf8(error.what()));
        return false;
    }
    user->SetAttachedSequence(nullptr);
    // ApplyChanges was called on the user alone, so the modifications recorded on the roles are
    // cleared here.
    for (int32_t i = 0; roles && i < roles->Count(); ++i) {
        roles->GetItem(i)->TakeLoadedMembers();
        roles->GetItem(i)->ClearModifications(false);
    }
    // A new user's name may have been retyped since SetupNew proposed it, so it is read back from
    // the object.
    FUserName = QString::fromUtf8(user->GetName());
    if (IExplorerWindow* explorer = GetExplorerWindow())
        explorer->RefreshObjects(ogEmbeddedUsers, FDatabase, true, false, true, true);
    return true;
}

// Returning without calling the base method keeps the dialog open with its input. The passwords
// are compared first, so a mismatch never reaches Save; cancelling skips both checks.
void TIBEmbeddedUserEdit::done(int result)
{
    if (result == QDialog::Accepted && (!PasswordsMatch() || !Save()))
        return;
    TfmDialogTree::done(result);
}

namespace {

// A null name asks for a new user, while a name that is empty but not null fails in SetupEdit.
// savedName is cleared up front, so after a cancel or failure it holds no old text.
bool RunEmbeddedUserEditor(TIFDatabase* database, const QString& name, QString* savedName)
{
    if (savedName)
        savedName->clear();
    if (!database)
        return false;
    // Declared before the dialog so that it is destroyed after it: the connection outlives the
    // dialog.
    TConnectionScope connection(database);
    if (!connection.Connected())
        return false;
    std::unique_ptr<TIBEmbeddedUserEdit> dialog(CreateForm<TIBEmbeddedUserEdit>());
    dialog->SetDatabase(database);
    if (name.isNull())
        dialog->SetupNew();
    else if (!dialog->SetupEdit(name))
        return false;
    if (RunDialog(dialog.get()) != QDialog::Accepted)
        return false;
    if (savedName)
        *savedName = dialog->UserName();
    return true;
}

} // namespace

bool NewEmbeddedUser(TIFDatabase* database)
{
    return RunEmbeddedUserEditor(database, QString(), nullptr);
}

bool AddEmbeddedUser(TIFDatabase* database, QString& name)
{
    return RunEmbeddedUserEditor(database, QString(), &name);
}

bool EditEmbeddedUser(const QString& name, TIFDatabase* database)
{
    // The empty check matters because a null QString would otherwise open the editor for a new
    // user.
    return !name.isEmpty() && RunEmbeddedUserEditor(database, name, nullptr);
}

void RegisterEmbeddedUserCreators()
{
    RegisterFormCreator(creators::kNewEmbeddedUser, [](TObjectRequest& request) -> QObject* {
        // The cast gives null for an object of another type, and the editor then reports no
        // change. The dialog is already closed and destroyed when the call returns, so the result
        // travels in Changed and no object is handed back.
        request.Changed = NewEmbeddedUser(qobject_cast<TIFDatabase*>(request.Database));
        return nullptr;
    });
    RegisterFormCreator(creators::kEditEmbeddedUser, [](TObjectRequest& request) -> QObject* {
        request.Changed = EditEmbeddedUser(request.Name, qobject_cast<TIFDatabase*>(request.Database));
        return nullptr;
    });
}

void RemoveEmbeddedUserCreators()
{
    UnregisterFormCreator(creators::kNewEmbeddedUser);
    UnregisterFormCreator(creators::kEditEmbeddedUser);
}

} // namespace harlock
