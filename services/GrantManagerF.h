#pragma once

// The grant manager: one window in which a grantee (user, role, view, trigger, database
// trigger or procedure) is picked and its object privileges, its DDL privileges and, for
// users, its roles are edited on the window's project copy; saving runs the GRANT and
// REVOKE statements of the differences.

#include "ibmodel/IBObjectCodes.h"
#include "metamodel/servers/NodeKinds.h"
#include "shell/DBDependToolF.h"
#include "subeditors/GrantsFm.h"

#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QTimer;

namespace harlock {

class TAction;
class TExtraDualList;
class TIBGrant;
class TIBGrants;
class TPageControl;
class TTabSheet;
class TcxTreeList;
class TcxTreeListNode;

// The grant actions it holds itself are the DDL grid's.
class TfmGrantManager : public TfmDBDependTool, public TGrantActionSet {
    Q_OBJECT
public:
    static constexpr int RefreshInterval = 800;
    // The DDL grid's rows: node kind (for the caption and image), grant object kind of the
    // object class and the pseudo-object the privileges are recorded under.
    struct TDDLRow {
        int32_t Kind;
        int ObjectType;
        const char* PseudoObject;
    };
    static const std::array<TDDLRow, 11>& DDLRows();
    // The DDL grid's privilege columns: Create, Alter any, Drop any.
    static constexpr int DDLPrivileges[3] = {prvCreate, prvAlterAny, prvDropAny};

    explicit TfmGrantManager(QWidget* parent = nullptr);
    ~TfmGrantManager() override;

    // The open window, if any.
    static TfmGrantManager* Instance();

    int32_t GetObjectKind() const override { return ogGrantManager; }
    int32_t GetToolObjectKind() const override { return ifobGrant; }
    TPageControl* GetPageControl() const override { return pcGrants; }
    void DatabaseActivated() override;
    void RefreshObjects() override;

    // The object type filter (an object kind group, 0 for all objects) and the name filter.
    void SetObjectFilter(int32_t group);
    int32_t ObjectFilter() const { return FObjectFilter; }
    void SetFilterText(const QString& text);

    // Grantee object kinds offered by the type picker, in order.
    QList<int32_t> GranteeKinds() const;
    void SetGranteeKind(int32_t kind);
    int32_t GranteeKind() const;
    // The names the grantee list shows.
    QStringList GranteeNames() const;
    // Focuses the grantee of that name, or the first one.
    void ChooseGrantee(const QString& name);
    QString GranteeName() const { return FGranteeName; }
    int GranteeType() const { return FGranteeType; }
    TIBGrant* CurrentGrant() const;
    bool MayGrantOption() const { return FGranteeType == gkUser || FGranteeType == gkRole; }

    // The 800 ms step: rebuild or reload the object grid, the DDL and role states, then show
    // the pending error.
    void RefreshTimerTimer();
    bool RefreshPending() const;
    QString PendingError() const { return FPendingError; }

    // DDL grid: state of a cell (a TPrivilegeState) and the edits on it.
    int DDLState(int row, int column) const;
    void FocusDDLCell(int row, int column);
    // Space or a double click on the focused cell.
    void ToggleFocusedDDLCell();
    bool DDLPageVisible() const;
    bool RolesPageVisible() const;
    QStringList ObjectTypeCaptions() const;

    // Roles page: the roles the grantee is (or is not) a member of.
    QStringList SelectedRoles() const;
    QStringList AvailableRoles() const;
    void IncludeRole(const QString& role);
    void ExcludeRole(const QString& role);

    // Reads the server's user names; throws on failure (the host's users when not set).
    std::function<QStringList(TIFDatabase* database)> UserReader;
    // Shows the pending error (an error box when not set).
    std::function<void(const QString& text)> OnShowError;

    TGrantsFrame* frGrants = nullptr;
    TcxTreeList* tlDDL = nullptr;
    TExtraDualList* dlRoles = nullptr;
    TcxTreeList* tlGrantees = nullptr;
    QComboBox* cbGranteeType = nullptr;
    QComboBox* cbObjectType = nullptr;
    QLineEdit* edFilter = nullptr;
    QCheckBox* cbGrantedOnly = nullptr;
    TPageControl* pcGrants = nullptr;
    TTabSheet* tsObjects = nullptr;
    TTabSheet* tsDDL = nullptr;
    TTabSheet* tsRoles = nullptr;
    QTimer* RefreshTimer = nullptr;
    void UpdateDDLActions();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TIBGrants* Grants() const;
    TIBGrant* FindOrAddGrant();
    bool Firebird3() const;
    void FillPickers();
    void FillGrantees();
    void FillObjects(TGrantsFrame* frame);
    void FillDDLStates();
    void FillRoles();
    void RestartTimer(bool fullRefill);
    void SetDDLState(int row, int column, int state);
    // Sets every cell of the rows and columns to the state where it applies and differs.
    void ApplyDDL(int firstRow, int lastRow, int firstColumn, int lastColumn, int state);
    void RoleMembershipChanged(const QString& role, bool member);
    void AnswerFrame();
    void LoadExtraObjects();

    bool FFillingDDL = false;
    bool FFullRefill = false;
    QString FGranteeName;
    int FGranteeType = gkNone;
    bool FFillingGrantees = false;
    int32_t FObjectFilter = 0;
    bool FFillingPickers = false;
    QString FPendingError;
    QStringList FUsers;
    bool FFillingRoles = false;
};

// Brings the grant manager to the front, or opens it on the database with the object name
// in the filter field and the object type filter (a kind group).
TfmGrantManager* ShowGrantManager(TIFDatabase* database, const QString& objectName, int32_t group);
TfmGrantManager* ShowDatabaseGrantManager(TIFDatabase* database);

} // namespace harlock
