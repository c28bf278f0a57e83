#pragma once

// The Permissions tab of the object editors: the privilege grid bound to the edited object
// and to the database's grants. "Privileges for" lists who holds privileges on the object;
// "Privileges on" (procedures, views, triggers) lists what the object itself holds
// privileges on. Every edit changes only the grants model; the owning editor turns the
// pending changes into GRANT and REVOKE when it saves.

#include "ibmodel/IBObjectCodes.h"
#include "shell/dialogs/LocFm.h"

#include <QList>
#include <QPointer>

#include <functional>

class QMenu;

namespace harlock {

class TAction;
class TFormStorage;
class TGrantsFrame;
class TIBGrant;
class TIBGrants;
class TMetaDatabase;
class TNavBar;
class TNavBarGroup;
class TNavBarItem;
class TTabControl;

// What an editor that hosts the Permissions tab provides.
class IEditorPermissionsInterface {
public:
    virtual ~IEditorPermissionsInterface() = default;
    // The editor's menu that receives the permission commands besides the popup menu; none.
    virtual QMenu* GetPermissionsMenu() = 0;
};

// The grantee-or-object choice of "Add Grantee Object": database, the edited object's name,
// whether "Privileges for" is active and the edited object's node kind; the chosen name and
// node kind, false when nothing was chosen. The select-object dialog unless replaced.
using TSelectGranteeObject = std::function<bool(TMetaDatabase* database, const QString& ownerName,
                                                bool grantee, int ownerKind, QString& name,
                                                int& kind)>;
bool SelectGranteeObject(TMetaDatabase* database, const QString& ownerName, bool grantee,
                         int ownerKind, QString& name, int& kind);
TSelectGranteeObject& SelectGranteeObjectHook();

class TPermitionsFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    static constexpr int TabFor = 0;
    static constexpr int TabOn = 1;
    // The project state flag of changed permissions.
    static constexpr uint32_t PermissionsChangedFlag = 0x8000000;

    explicit TPermitionsFrame(QWidget* owner = nullptr);
    ~TPermitionsFrame() override;

    TMetaDatabase* Database() const;
    QString ObjectCaption() const { return FCaption; }
    QString ObjectName() const { return FName; }
    int ObjectKind() const { return FKind; }
    IEditorPermissionsInterface* OwnerInterface() const { return FOwnerInterface; }
    void SetOwnerInterface(IEditorPermissionsInterface* value) { FOwnerInterface = value; }
    // Binds to an object and loads the grid.
    void SetObject(TMetaDatabase* database, const QString& caption, int nodeKind);
    void Reload();
    // The ten commands in menu order (Add Grantee Object last).
    QList<TAction*> Commands() const;
    // Makes the popup menu (with the owner's permission menu) and the navigation items.
    void BuildMenus(TNavBar* navBar);
    QMenu* PopupMenu() const { return FPopup; }
    const QList<TNavBarItem*>& NavItems() const { return FNavItems; }
    // The popup's buttons shown only while their commands can run.
    void TidyPopupMenu();
    void aAddObjectExecute();

    // The grid's questions and requests, answered by tab.
    bool GranteeQuestion(const QString& rowName, int question, int rowKind);
    QString ColumnPanelCaption(int rowKind, const QString& rowName);

    std::function<void(TPermitionsFrame*)> OnChanged;
    std::function<void(TPermitionsFrame*)> OnEnabledChanged;

    TTabControl* tcTabs = nullptr;
    TGrantsFrame* frmGrants = nullptr;
    TAction* aAddObject = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct TParties {
        QString Grantee;
        int GranteeType = gkNone;
        QString Object;
        int ObjectType = gokNone;
    };
    TParties Parties(const QString& rowName, int rowKind) const;
    TIBGrants* Grants() const;
    TIBGrant* GrantOf(const TParties& parties) const;
    // The plain name of a row (a trigger row shows its explorer path).
    QString PlainName(const QString& rowName, int rowKind) const;
    void FillRows();
    void GridChanged();

    QPointer<QObject> FDatabase;
    QString FCaption;
    QString FName;
    int FKind = -1;
    IEditorPermissionsInterface* FOwnerInterface = nullptr;
    // The owner's permission menu the commands went into.
    QPointer<QMenu> FOwnerMenu;
    QMenu* FPopup = nullptr;
    // The popup's entries, one per command.
    QList<QAction*> FPopupEntries;
    QPointer<TNavBar> FNavBar;
    QList<TNavBarItem*> FNavItems;
};

// Makes the frame when the reference is empty (owned by the editor), with the current
// appearance, and attaches it.
void CreatePermissionsFrame(TPermitionsFrame*& frame, QWidget* editor, QWidget* page,
                            TNavBar* navBar);
// Raises an exception without an owner, without the owner's IEditorPermissionsInterface or
// without a page; then puts the frame on the page and makes its menus.
void AttachPermissionsFrame(TPermitionsFrame* frame, QWidget* page, TNavBar* navBar);
void SetPermissionsObject(TPermitionsFrame* frame, TMetaDatabase* database,
                          const QString& caption, int nodeKind);
void ShowPermissionActions(TPermitionsFrame* frame);
void HidePermissionActions(TPermitionsFrame* frame);
void AddPermissionNavItems(TPermitionsFrame* frame, TNavBarGroup* group);
void LoadPermissionLayout(TPermitionsFrame* frame, TFormStorage* storage);
void SavePermissionLayout(TPermitionsFrame* frame, TFormStorage* storage);

// The creator "CreatePermitionsFrame": a frame owned by the editor given as owner.
void InstallPermissionsFrameCreator();
void RemovePermissionsFrameCreator();

} // namespace harlock
