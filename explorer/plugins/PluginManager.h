#pragma once

#include "foundation/util/Classes.h"
#include "platform/PluginApi.h"
#include "explorer/plugins/PluginsProcs.h"
#include "platform/PluginLibrary.h"
#include "widgets/core/ImageLists.h"

#include <QByteArray>
#include <QIcon>
#include <QFlags>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QWidget;

namespace harlock {

class TBar;
class TBarItem;
class TBarItemLinks;
class TBarManager;
class TBarSubItem;

// Object kind of an editor value; -1 for oeNone and any other value.
int GetObjectEditorKind(int editor);

// One registered plug-in library.
class TIBPluginRegistration : public TCollectionItem {
    Q_OBJECT
public:
    enum TIBObjectEditorFlag {
        oeNone = 1 << 0,
        oeDomain = 1 << 1,
        oeTable = 1 << 2,
        oeView = 1 << 3,
        oeProcedure = 1 << 4,
        oeTrigger = 1 << 5,
        oeGenerator = 1 << 6,
        oeException = 1 << 7,
        oeFunction = 1 << 8,
        oeTableColumn = 1 << 9,
        oeTableIndex = 1 << 10,
        oeTableConstraint = 1 << 11,
        oeBlobFilter = 1 << 12,
    };
    Q_DECLARE_FLAGS(TIBObjectEditors, TIBObjectEditorFlag)
    Q_FLAG(TIBObjectEditors)

private:
    Q_PROPERTY(QByteArray PathTo MEMBER PathTo)
    Q_PROPERTY(QByteArray PluginName MEMBER PluginName)
    Q_PROPERTY(QString Description MEMBER Description)
    Q_PROPERTY(bool IsCommonTool MEMBER IsCommonTool)
    Q_PROPERTY(TIBObjectEditors PluginObjectEditors READ GetPluginObjectEditors WRITE SetPluginObjectEditors)
    Q_PROPERTY(QByteArray MenuCaption MEMBER MenuCaption)
    Q_PROPERTY(int MenuShortCut MEMBER MenuShortCut)
    Q_PROPERTY(QByteArray OptionsMenuCaption MEMBER OptionsMenuCaption)
    Q_PROPERTY(int OptionsMenuShortCut MEMBER OptionsMenuShortCut)
    Q_PROPERTY(int PluginKind MEMBER PluginKind)
    Q_PROPERTY(bool HasOptions MEMBER HasOptions)
    Q_PROPERTY(bool PlaceOnToolbar MEMBER PlaceOnToolbar)
    Q_PROPERTY(bool Active MEMBER Active)
    Q_PROPERTY(bool UnloadAfterExecute MEMBER UnloadAfterExecute)
    Q_PROPERTY(bool DeleteOnRestart MEMBER DeleteOnRestart)
    Q_PROPERTY(QByteArray MenuPath MEMBER MenuPath)

public:
    explicit TIBPluginRegistration(TCollection* collection = nullptr);
    ~TIBPluginRegistration() override;
    void Assign(TPersistent* source) override;

    // Whether the editor value (0 … 15) is in PluginObjectEditors.
    bool HasEditor(int editor) const;
    TIBObjectEditors GetPluginObjectEditors() const { return PluginObjectEditors; }
    void SetPluginObjectEditors(TIBObjectEditors value) { PluginObjectEditors = value; }
    bool IsTabPlugin() const { return PluginKind == 1; }

    QByteArray PathTo;
    QByteArray PluginName;
    QString Description;
    bool IsCommonTool = false;
    TIBObjectEditors PluginObjectEditors;
    QByteArray MenuCaption;
    int MenuShortCut = 0;
    QByteArray OptionsMenuCaption;
    int OptionsMenuShortCut = 0;
    int PluginKind = 0;
    bool HasOptions = false;
    bool PlaceOnToolbar = false;
    bool Active = false;
    bool UnloadAfterExecute = false;
    bool DeleteOnRestart = false;
    QByteArray MenuPath;

    // Run-time state, not stored.
    int ImageIndex = -1;
    // The plug-in's picture, also where no image list takes it.
    QIcon Picture;
    std::shared_ptr<TPluginLibrary> Library;
    QList<QPointer<QWidget>> Sheets;
    TPluginExecuteProc Execute = nullptr;
    TPluginOptionsExecuteProc OptionsExecute = nullptr;
    TPluginControlsProc CreateControls = nullptr;
    TPluginRefreshControlsProc RefreshControls = nullptr;
    TPluginControlsProc DestroyControls = nullptr;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TIBPluginRegistration::TIBObjectEditors)

class TIBPluginRegistrations : public TCollection {
    Q_OBJECT
public:
    explicit TIBPluginRegistrations(QObject* owner = nullptr);
    TIBPluginRegistration* Add() { return static_cast<TIBPluginRegistration*>(TCollection::Add()); }
    TIBPluginRegistration* Item(int index) const
    {
        return static_cast<TIBPluginRegistration*>(GetItem(index));
    }
    // Exact, case-sensitive; -1 when none.
    int IndexOfPath(const QByteArray& path) const;
};

// The menu-path tree: folders are sub-menus, leaves common tools.
class TIBPluginTree {
public:
    TIBPluginTree() = default;
    virtual ~TIBPluginTree();
    TIBPluginTree(const TIBPluginTree&) = delete;
    TIBPluginTree& operator=(const TIBPluginTree&) = delete;

    class TIBPluginTreeItem* Add(std::unique_ptr<class TIBPluginTreeItem> item);
    int Count() const { return int(FChildren.size()); }
    class TIBPluginTreeItem* Child(int index) const { return FChildren[size_t(index)].get(); }
    TIBPluginTree* Parent() const { return FParent; }
    // Finds the item anywhere below this node, frees it; true when found.
    bool Remove(const TIBPluginTree* item);
    // The leaf of the registration anywhere below; nullptr when none.
    class TIBPluginTreeItem* FindRegistration(const TIBPluginRegistration* registration) const;
    void Clear();

private:
    TIBPluginTree* FParent = nullptr;
    std::vector<std::unique_ptr<class TIBPluginTreeItem>> FChildren;
};

class TIBPluginTreeItem : public TIBPluginTree {
public:
    TIBPluginTreeItem(bool folder, const QByteArray& caption, TIBPluginRegistration* registration)
        : IsFolder(folder), Caption(caption), Registration(registration)
    {
    }
    bool IsFolder = false;
    QByteArray Caption;
    TIBPluginRegistration* Registration = nullptr;
};

// The registered plug-in libraries, their registry list, runs and menus.
class TIBPluginManager : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(harlock::TIBPluginRegistrations* Items READ Items)
public:
    explicit TIBPluginManager(QObject* parent = nullptr);
    ~TIBPluginManager() override;

    TIBPluginRegistrations* Items() const { return FItems; }
    int Count() const { return FItems->Count(); }
    // nullptr outside the list.
    TIBPluginRegistration* Item(int index) const
    {
        return index >= 0 && index < FItems->Count() ? FItems->Item(index) : nullptr;
    }
    TIBPluginTree& MenuTree() { return FTree; }
    void SetHostApi(const TPluginHostApi& api) { FHostApi = api; }
    const TPluginHostApi& HostApi() const { return FHostApi; }
    void SetImages(TImageList* images) { FImages = images; }
    TImageList* Images() const { return FImages; }
    // The registry key of the list (the server kind's plug-ins key); empty: none.
    void SetRegistryKey(const QString& key) { FRegistryKey = key; }
    QString RegistryKey() const { return FRegistryKey; }

    bool RegisterLibrary(const QString& path);
    bool IsRegistered(const QString& path) const;
    void RemoveRegistration(int index);
    void RemoveRegistrationItem(TIBPluginRegistration* registration);
    void RemoveAll();
    void LoadList();
    void SaveList();

    bool Execute(QWidget* owner, int kind, const QByteArray& objectName, int index);
    bool ExecuteOptions(int index);
    bool LoadPluginLibrary(int index);
    void LoadGlyph(const TPluginLibrary& library, int index);

    void AddToMenuTree(TIBPluginRegistration* registration);
    static QByteArray GetMenuPath(const TIBPluginTreeItem* item);
    static QString UniqueComponentName(const TBarManager* owner, const QString& prefix);

    // The main window's commands: the menu tree into pluginsMenu, the toolbar buttons
    // of the main window's plug-ins into pluginsBar, and the options items into
    // optionsMenu (each after removing the previous ones). Answers the number of
    // top-level nodes of the menu tree.
    int BuildMainCommands(TBarManager* bars, QWidget* owner, TBar* pluginsBar, TBarSubItem* pluginsMenu,
                          TBarSubItem* optionsMenu);
    void BuildMenuTreeItems(TBarManager* bars, QWidget* owner, int kind, const QByteArray& objectName,
                            TBarSubItem* subMenu);
    void BuildToolbarButtons(TBarManager* bars, QWidget* owner, int kind, const QByteArray& objectName,
                             TBar* toolbar, int editor, bool commonTools);
    void BuildOptionsMenu(TBarManager* bars, TBarSubItem* subMenu);
    void RemoveMenuItems(TBarSubItem* subMenu);
    void RemoveToolbarButtons(TBar* toolbar);

    // The registration the command of the item runs; nullptr for other items.
    TIBPluginRegistration* RegistrationOf(const TBarItem* item) const;

private:
    struct TCommand {
        TPluginCallContext Context{};
        QByteArray ObjectName;
        QPointer<QWidget> Owner;
        bool Options = false;
    };
    bool Call(const std::function<void()>& call);
    bool Validate(TPluginLibrary& library, bool showErrors);
    void RemoveLinks(TBarItemLinks& links);
    void BuildTreeLevel(TBarManager* bars, QWidget* owner, int kind, const QByteArray& objectName,
                        const TIBPluginTree& level, TBarItemLinks& links);
    TBarItem* MakeCommand(TBarManager* bars, QWidget* owner, int kind, const QByteArray& objectName,
                          TIBPluginRegistration* registration, bool options);
    void CommandClick(TBarItem* sender);

    TIBPluginRegistrations* FItems = nullptr;
    TIBPluginTree FTree;
    TPluginHostApi FHostApi{};
    QPointer<TImageList> FImages;
    QString FRegistryKey;
    // The last LoadPluginLibrary loaded a file that is no plug-in.
    bool FLoadedNoPlugin = false;
    // Why the last LoadPluginLibrary could not load the file (empty: it loaded, or it is no plug-in).
    QString FLoadError;
    std::map<const TBarItem*, std::unique_ptr<TCommand>> FCommands;
};

// The one manager of the program, made on first use.
TIBPluginManager* PluginManager();

} // namespace harlock
