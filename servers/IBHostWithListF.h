#pragma once

// A child window that works on one registered host: the host box in the "Servers" group
// (a placeholder first, then the hosts), Refresh, and a list with Add, Edit, Delete, Export
// List, a Columns menu and a pop-up menu, its column widths kept as "ColWidths".

#include "shell/BaseChildWithNavBarF.h"

#include <QHash>
#include <QList>
#include <QPointer>

class QComboBox;

namespace harlock {

class TBar;
class TBarButton;
class TBarManager;
class TBarPopupMenu;
class TBarSubItem;
class TIFHost;
class TNavBarGroup;
class TNavBarItem;
class TcxTreeList;

class TfmIBHostWithList : public TfmBaseChildWithNavBar {
    Q_OBJECT
public:
    explicit TfmIBHostWithList(QWidget* parent = nullptr);

    // ---- Virtual operations ----
    // Reloads the window's content for the current host.
    virtual void RefreshData() {}
    // Fills the host box: the placeholder, then the registered hosts but embedded ones.
    virtual void FillHosts();
    // The entries before the hosts in the host box (the placeholder and the window's own).
    virtual int FixedHostEntries() const { return 1; }
    // Takes over the host chosen in the host box.
    virtual void RefreshContent();
    virtual void AddItem() {}
    virtual void EditItem() {}
    virtual void DeleteItem() {}
    virtual TcxTreeList* GetListControl() const { return tlList; }
    virtual bool CanAdd() const { return IsHostConnected(); }
    virtual bool CanEdit() const;
    virtual bool CanDelete() const;
    // Offers the connect when the chosen host is not connected; false when it stays so.
    virtual bool SelectHostByName(const QString& text);

    // The registered host of the host box's entry, nullptr for the placeholder.
    TIFHost* GetRegisteredHost() const;
    bool IsHostConnected() const;
    // Selects the host box entry of the text; false when there is none.
    bool SelectHostText(const QString& text);
    QString SelectedHostText() const;
    // The window's name and, once a host is chosen, the host's.
    void UpdateCaption() override;

    // Signed widths, one per list column: negative while the column is hidden.
    QList<int> ColumnWidths() const;
    void ApplyColumnWidths(const QList<int>& widths);
    void SaveColumnLayout();
    void LoadColumnLayout();
    // The Columns menu: a check button per column but the first, pressed while it shows.
    void RebuildColumnsMenu();
    // Follows the registered hosts: new ones join the host box in order after the
    // placeholder, gone ones leave it unless selected.
    void SyncHosts();
    // The caption the data export gives the list.
    virtual QString GetExportCaption() const;

    TBarManager* GetToolbars() const override { return FBars; }
    void SaveLayout() override;
    void RestoreLayout() override;

    QComboBox* cbServers = nullptr;
    TcxTreeList* tlList = nullptr;
    TNavBarGroup* ngServers = nullptr;
    TAction* aRefresh = nullptr;
    TAction* aAdd = nullptr;
    TAction* aEdit = nullptr;
    TAction* aDelete = nullptr;
    TAction* aExportList = nullptr;
    TBarSubItem* bsiColumns = nullptr;
    TBarPopupMenu* pmList = nullptr;

protected:
    void ObjectActionsUpdate() override;
    // The text of the placeholder entry.
    QString PlaceholderText() const;
    // Adds a bar button for the action to the toolbar.
    void AddToolButton(TAction* action, bool groupStart = false);

    TBarManager* FBars = nullptr;
    TBar* FToolBar = nullptr;
    bool FUpdating = false;
    bool FColumnsUpdating = false;
    QPointer<TIFHost> FHost;
    // The widths of hidden columns by index.
    QHash<int, int> FHiddenWidths;
};

// The host window bases, which this one class stands for.
using TfmBaseHostDepend = TfmIBHostWithList;
using TfmBaseHost = TfmIBHostWithList;
using TfmBaseHostWithList = TfmIBHostWithList;

} // namespace harlock
