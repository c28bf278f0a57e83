#pragma once

// The select-object dialog: a bar of kind buttons, the objects of the pressed kind in a list
// (icons or list), an optional schema box and, in group folders, a path with "Up".

#include "metamodel/core/MetaDatabases.h"
#include "shell/dialogs/DialogF.h"

#include <QIcon>
#include <QPointer>

#include <bitset>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolBar;
class QToolButton;

namespace harlock {

class TBaseToolOptions;
class TExplorerObject;

// The picture of a node kind in an object list: 32 pixels when large.
QIcon ObjectListIcon(int32_t nodeKind, bool large);
// The tool options (SelectObjectViewStyle: icons or list), nullptr without settings.
TBaseToolOptions* ObjectListToolOptions();
// Large icons or a list, every item's picture from the node kind it keeps in kindRole.
void SetObjectListStyle(QListWidget* list, bool icons, int kindRole);
class TMetaItem;
class TMetaItemsCollection;
class TOkCancelFrame;
class TcxTreeListNode;

class TfmBaseSelDBObject : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmBaseSelDBObject(QWidget* parent = nullptr);
    ~TfmBaseSelDBObject() override;

    QString GetStorageSection(int kind) const override;

    // ---- Virtual operations
    // A checked button of the kind group with its caption; it refills the list.
    virtual QAction* AddKindButton(int32_t group);
    virtual void AddKindButtons();
    virtual void FillList();
    virtual void FillFromCollection(TMetaItemsCollection* collection, int32_t glyph);
    // The node kind of the pressed button; -1 when none.
    virtual int32_t GetSelectedKind() const;
    virtual bool IsKindAllowed(int32_t kind) const;
    virtual bool IsItemAllowed(TMetaItem* item) const;
    virtual void SetDatabase(TMetaDatabase* database);
    virtual void FillSchemas();
    virtual void SelectInitial(const QString& name, int32_t kind);
    virtual void GetResult(QString& name, int32_t& kind) const;

    TMetaDatabase* Database() const { return FDatabase; }
    // Makes the buttons once, with a database.
    void BuildKindButtons();
    bool KindButtonsBuilt() const { return FButtonsBuilt; }
    // The button of an object group among the shown ones; none.
    QAction* FindKindButton(int32_t group) const;
    // The kind the list shows and the display text of the selected entry.
    void GetSelection(QString& name, int32_t& kind) const;
    QList<QAction*> KindButtons() const { return FButtons; }
    // The explorer object of a list entry.
    TExplorerObject* EntryObject(QListWidgetItem* item) const;
    void SetIconView(bool icons);
    bool IconView() const { return FIconView; }
    void SetMultiSelect(bool multi);
    // Adds the selected entries, in list order, below node as SelectObjectsIntoNode does.
    void AddSelectionToNode(TcxTreeListNode* node);

    bool HideSystem = false;
    bool NoSubObjects = false;
    bool AllowGroups = true;
    // When not empty, only these node kinds get buttons.
    std::bitset<256> AllowedKinds;

    QToolBar* ObjectsBar = nullptr;
    QAction* bbTables = nullptr;
    QAction* bbIndices = nullptr;
    QLabel* laObjType = nullptr;
    QComboBox* cbSchema = nullptr;
    QLabel* laPath = nullptr;
    QToolButton* buLevelUp = nullptr;
    QAction* aLevelUp = nullptr;
    QListWidget* lvObj = nullptr;
    QToolButton* bbIcons = nullptr;
    QToolButton* bbList = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;

    // The last kind and schema of the program's run (tests reset them).
    static int32_t& LastKind();
    static QString& LastSchema();

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void ObjTypeBtnClick();
    void lvObjSelectItem();
    void lvObjDblClick(QListWidgetItem* item);
    void aLevelUpExecute();
    // Lists the children of the explorer's folder of a group kind, down the path.
    void ListFolder(int32_t kind, const QStringList& path);
    bool IsFolderItem(QListWidgetItem* item) const;
    bool IsSelectable(QListWidgetItem* item) const;
    void AddEntry(std::unique_ptr<TExplorerObject> object, const QString& caption, int32_t kind);
    void ClearList();

    QPointer<TMetaDatabase> FDatabase;
    QActionGroup* FKindGroup = nullptr;
    QList<QAction*> FButtons;
    bool FButtonsBuilt = false;
    bool FIconView = false;
    int32_t FCurrentKind = 2;
    QStringList FPath;
    // The entries' explorer objects, by the index an entry keeps.
    std::vector<std::unique_ptr<TExplorerObject>> FEntries;
};

// Picks one object of the database: its path text into name and its node kind into kind;
// false without a database or when cancelled.
bool SelectDBObject(TMetaDatabase* database, QString& name, int32_t& kind, bool objectsOnly, bool hideSystem,
                    bool noSubObjects);
// Picks several objects of the database and adds each one the folder node does not hold yet
// (same caption and kind) as its child, with the object's sub-folders when the tree shows
// them; true when OK was pressed.
bool SelectObjectsIntoNode(TMetaDatabase* database, TcxTreeListNode* node);

} // namespace harlock
