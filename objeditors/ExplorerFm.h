#pragma once

// The "Explorer" pane of an object editor: a group of the editor's navigation bar with a
// two-level tree, categories of the editor's own sub-items and the items under them. The
// frame knows nothing of the items: its owner window names the categories, fills the tree
// and opens what is double-clicked.

#include "shell/dialogs/BarControllerFm.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>

namespace harlock {

class TcxTreeList;
class TcxTreeListNode;
class TMetaDatabase;
struct TcxTreeListCustomDrawInfo;

// The data an owner may attach to an item node: shown in brackets after the caption when
// its text is not blank.
class TExplObject : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QString Name;
    QString Owner;
    QString Text;
    int32_t Value1 = 0;
    int32_t Value2 = 0;
};

// Adds an item node under a category node: the name as its caption, the category's image,
// and a TExplObject with the name, the text and the category's kind.
void AddExplorerItem(TcxTreeListNode* folder, int folderKind, const QString& name,
                     const QString& text);
// The kind of a fill of every category.
constexpr int32_t AllExplorerKinds = -1;
// The category nodes of the tree that a fill of kind refills, each emptied.
QList<TcxTreeListNode*> ExplorerFoldersToFill(TcxTreeList* tree, int32_t kind);

// What an editor implements to show the pane.
class IExplorerOwner : public INavBarControllerInterface {
public:
    // Opens an item the user double-clicked (its caption and image index).
    virtual void ShowSubObject(const QString& name, int imageIndex) = 0;
    // Fills the items of the categories (kind -1: all) under the tree's category nodes.
    virtual void FillExplorerNodes(int32_t kind, TcxTreeList* tree) = 0;
    // The object-type codes (bits 0 to 31) whose categories are shown.
    virtual uint32_t GetExplorerObjectTypes() const = 0;
};

} // namespace harlock

#define IExplorerOwner_iid "{A7672270-FEFA-4141-BC96-E4FC7E1177A7}"
Q_DECLARE_INTERFACE(harlock::IExplorerOwner, IExplorerOwner_iid)

namespace harlock {

class TExplorerController : public TNavBarNestedController {
    Q_OBJECT
public:
    using TNavBarNestedController::TNavBarNestedController;
    QString GetInterfaceID() const override { return QStringLiteral(IExplorerOwner_iid); }
    QString GetGroupCaption() const override;
    // The group takes what the navigation bar leaves it: its owner answers the height.
    bool UsesCustomGroupHeight() const override { return true; }
    IExplorerOwner* ExplorerOwner() const { return static_cast<IExplorerOwner*>(HostInterface()); }
};

class TExplorerFrame : public TBarControllerFrame {
    Q_OBJECT
public:
    explicit TExplorerFrame(QWidget* owner = nullptr);

    TNestedController* CreateController() override;
    // The controller, then the categories the owner asks for.
    void AttachControllers(QWidget* parent, TBarManager* toolbars, TNavBar* navBar = nullptr) override;
    // Categories and items rebuilt; the focus stays at the same category and child index,
    // clipped to the last child when a category shrank.
    void Refresh();
    // The owner fills the items of the kind again (-1: all).
    void Fill(int32_t kind);

    TcxTreeList* tlExplorerTree = nullptr;
    uint32_t ObjectTypes() const { return FObjectTypes; }
    TExplorerController* ExplorerController() const;

    // The rules of the tree, reachable for tests: whether the node may join the selection,
    // how a cell is drawn, what a double click does.
    bool CanSelectNode(TcxTreeListNode* node);
    void CustomDrawCell(TcxTreeListCustomDrawInfo& info) const;
    void DoubleClick();

private:
    void SaveFocus();
    void RestoreFocus();
    void BuildCategories();

    uint32_t FObjectTypes = 0;
    bool FRefreshing = false;
    int FTopIndex = 0;
    int FChildIndex = -1;
};

// Makes the frame once (owned by the window), attaches it to the navigation bar and binds
// it to the database; a missing database raises Exception "Wrong parameters: database is
// not assigned". Called again on every layout restore, which rebinds the database.
void CreateExplorerFrame(TExplorerFrame*& frame, QWidget* owner, TNavBar* navBar, TMetaDatabase* database);

} // namespace harlock
