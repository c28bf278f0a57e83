#pragma once

// The role manager: the roles of a database with their owners, members and descriptions on
// the window's project copy; the members dialog; and the explorer's role creation through
// the compile dialog.

#include "metamodel/servers/NodeKinds.h"
#include "shell/DBDependToolF.h"
#include "shell/dialogs/DialogF.h"

#include "ibmodel/IBSmallObjects.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class QLabel;
class QPlainTextEdit;

namespace harlock {

class TAction;
class TExtraDualList;
class TIFRole;
class TcxTreeList;

// What the role tools ask the user and the server; a test may answer instead.
struct TRoleToolHooks {
    // The input box; false on Cancel.
    std::function<bool(const QString& caption, const QString& prompt, QString& value)> Input;
    // A yes/no question (warning: the warning kind); true on Yes.
    std::function<bool(const QString& text, bool warning)> Confirm;
    std::function<void(const QString& text)> Error;
    // The server's user names (the host's users when not set); throws on failure.
    std::function<QStringList(TIFDatabase* database)> ReadUsers;
    // Runs the members dialog in place of its modal loop; the dialog's OK when true.
    std::function<bool(class TfmRoleMembers* dialog)> RunMembers;
};
TRoleToolHooks& RoleToolHooks();

class TfmRoleManager : public TfmDBDependTool {
    Q_OBJECT
public:
    explicit TfmRoleManager(QWidget* parent = nullptr);
    ~TfmRoleManager() override;
    static TfmRoleManager* Instance();

    int32_t GetObjectKind() const override { return ogGroupManager; }
    int32_t GetToolObjectKind() const override { return ifobRole; }
    void SetDatabase(TMetaDatabase* database) override;
    void DatabaseActivated() override;
    void RefreshObjects() override;

    // Fills the list focusing the role of that name (the first row without one), or the
    // row at the kept position.
    void FillList(const QString& focus, bool keepPosition);
    TIFRole* CurrentRole() const { return FCurrentRole.data(); }
    bool DescriptionVisible() const;
    // Rows as "name|owner|members".
    QStringList Rows() const;
    void FocusRole(const QString& name);
    bool ReportUserErrors() const { return FReportUserErrors; }

    void aAddRoleExecute();
    void aDeleteRoleExecute();
    void aEditRoleMembersExecute();

    TcxTreeList* tlList = nullptr;
    QWidget* paDescription = nullptr;
    QLabel* lbDescription = nullptr;
    QPlainTextEdit* meDescription = nullptr;
    TAction* aAddRole = nullptr;
    TAction* aDeleteRole = nullptr;
    TAction* aEditRoleMembers = nullptr;

protected:
    void ObjectActionsUpdate() override;

private:
    TRefreshableMetaCollection* Roles() const;
    void FocusChanged();
    void DescriptionChanged();

    QPointer<TIFRole> FCurrentRole;
    bool FReportUserErrors = true;
    bool FShowingDescription = false;
};

class TfmRoleMembers : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmRoleMembers(QWidget* parent = nullptr);
    // Fills the lists for the role of the database; false without that role.
    bool Setup(TIFDatabase* database, const QString& role, bool reportUserErrors);
    // OK: the selected users become the role's members.
    void Apply();
    bool Changed() const { return FChanged; }
    QStringList Available() const;
    QStringList Selected() const;

    TExtraDualList* dlUsers = nullptr;

private:
    TIFDatabase* FDatabase = nullptr;
    bool FChanged = false;
    QString FRoleName;
    bool FReportUserErrors = false;
};

TfmRoleManager* ShowRoleManager(TIFDatabase* database);
// True when OK was pressed and the role's membership changed.
bool EditRoleMembers(TIFDatabase* database, const QString& role, bool reportUserErrors);
// Asks for a name and creates the role at once through the compile dialog; true when it
// was created.
bool CreateRole(TIFDatabase* database);

} // namespace harlock
