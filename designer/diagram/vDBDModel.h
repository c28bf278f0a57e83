#pragma once
// The database diagram model: places database objects by name, hands every create, edit and
// drop request to its host and keeps the pictures in line with the answers.

#include "designer/diagram/vDBDComment.h"
#include "designer/diagram/vDBDRelations.h"

#include <QIODevice>
#include <QSet>

#include <unordered_map>

namespace harlock {

class TvDBDModel;

// A failure of reading a diagram; the diagram stays as it was.
class EvDBDDiagramError : public Exception {
public:
    using Exception::Exception;
};

class TvDBDModelPage : public TvDBDCustomModelPage {
    Q_OBJECT
public:
    TvDBDModelPage(TvDBDCustomModel* model, int index);

    TBarPopupMenu* PopupMenu = nullptr;
    TvDBDModel* DiagramModel() const;

    TvDBDFloatObject* FindByPrefix(const QString& text, bool caseSensitive) const override;
    // Lays out the objects (all top-level objects when the list is empty) and re-routes the
    // connectors at them.
    void Arrange(const std::vector<TvDBDFloatObject*>& list, const TArrangeRunner& runner = {},
                 const std::function<void()>& breathe = {}) override;
    void MouseUpEmpty(IvDBDWindow* window, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers, const QPoint& pointL, const QPoint& point,
                      int32_t hitKind) override;
    virtual TvDBDModel* BecomePopupObject();
    void ApplyDefaultLook(bool selectedOnly);
    void ReapplyStyles(bool applyDefaults, bool selectedOnly);
};

class TvDBDModel : public TvDBDHostModel {
    Q_OBJECT
public:
    using TObjectsEvent = std::function<void(
        QObject* sender, const std::vector<TvDBDFloatObject*>& l, bool& refresh)>;
    using TAskRenamedEvent =
        std::function<bool(QObject* sender, QString& name, const QMetaObject* objClass)>;

    explicit TvDBDModel(QObject* owner = nullptr);

    // Host events beyond the boxes' own.
    TObjectsEvent DropTables, DropViews, DropProcs, DropFuncs;
    TEditEvent AddTableColumn;
    std::function<void(QObject* sender, const QString& objName, const QString& attrName,
                       bool& refresh)>
        EditTableColumn;
    TObjectsEvent DropTableColumns;
    TAskRenamedEvent OnAskObjRenamed;
    std::function<void(TvDBDCustomModelPage* sender)> OnShowOptionsForPage;
    // Asks whether the selected objects are to be dropped (the window asks the user); unset,
    // nothing is dropped.
    std::function<bool(const QString& text)> ConfirmDrop;

    // The popup menus objects take when they are created (not owned).
    TBarPopupMenu *FieldPopupMenu = nullptr, *TablePopupMenu = nullptr, *ViewPopupMenu = nullptr,
                  *ProcsPopupMenu = nullptr, *FuncPopupMenu = nullptr, *PagePopupMenu = nullptr;
    // The object types whose styles a diagram file keeps.
    std::vector<TvDBDObjectType> StyledObjectTypes;

    // Placing by name.
    TvDBDTable* AddTable(TvDBDCustomModelPage* page, const QString& name, const QPoint& pos,
                         int32_t width = -1, int32_t height = -1);
    TvDBDView* AddView(TvDBDCustomModelPage* page, const QString& name, const QPoint& pos,
                       int32_t width = -1, int32_t height = -1);
    TvDBDStoredProc* AddProcedure(TvDBDCustomModelPage* page, const QString& name,
                                  const QPoint& pos, int32_t width = -1, int32_t height = -1);
    TvDBDStoredFunc* AddFunction(TvDBDCustomModelPage* page, const QString& name, const QPoint& pos,
                                 int32_t width = -1, int32_t height = -1);

    // The first item on the page of the class (any item list when null) and name.
    TvDBDCustomItemsList* FindItem(TvDBDCustomModelPage* page, const QString& name,
                                   const QMetaObject* itemClass) const;
    TvDBDTable* FindTable(TvDBDCustomModelPage* page, const QString& name) const;
    TvDBDView* FindView(TvDBDCustomModelPage* page, const QString& name) const;
    // Also finds functions.
    TvDBDStoredProc* FindProcedure(TvDBDCustomModelPage* page, const QString& name) const;
    TvDBDStoredFunc* FindFunction(TvDBDCustomModelPage* page, const QString& name) const;

    // Whether the host lists the name (exact comparison).
    bool TableExists(const QString& name) const;
    bool ViewExists(const QString& name) const;
    bool ProcedureExists(const QString& name) const;
    bool FunctionExists(const QString& name) const;

    // Creating, editing and dropping through the host.
    TvDBDTable* NewTable(TvDBDCustomModelPage* page, const QPoint& pos);
    TvDBDView* NewView(TvDBDCustomModelPage* page, const QPoint& pos);
    TvDBDStoredProc* NewProcedure(TvDBDCustomModelPage* page, const QPoint& pos);
    TvDBDStoredFunc* NewFunction(TvDBDCustomModelPage* page, const QPoint& pos);
    void DoEditTable(TvDBDCustomItemsList* item);
    void DoEditView(TvDBDCustomItemsList* item);
    void DoEditProc(TvDBDCustomItemsList* item);
    void DoEditFunc(TvDBDCustomItemsList* item);
    void DoAddTableColumn(TvDBDCustomItemsList* table);
    void DoEditTableColumn(TvDBDCustomItem* row);
    void DoDropTableColumns();
    void DropSelectedObjects();
    bool DoCreateRelation(TvDBDBaseTable* first, TvDBDBaseTable* second);
    bool DoCreateRelationEx(TvDBDBaseTable* first, TvDBDBaseTable* second);
    void DoEditRelation(TvDBDBaseRelation* relation);
    void DoDropRelation(TvDBDBaseRelation* relation);
    TvDBDVirtualRelation* CreateVirtualRelation(TvDBDBaseTable* first, TvDBDBaseTable* second)
    {
        return vDBDCreateVirtualRelation(this, second, first);
    }
    void DoEditVirtualRelation(TvDBDVirtualRelation* relation)
    {
        vDBDEditVirtualRelation(this, relation);
    }

    void RefreshObjects();
    void HideSelectedObjects();

    // Listed objects placed without asking the host (Names null: any name).
    TvDBDTable* AddNewTable(TvDBDCustomModelPage* page, const QString& name,
                            const QStringList* names);
    TvDBDView* AddNewView(TvDBDCustomModelPage* page, const QString& name,
                          const QStringList* names);
    TvDBDStoredProc* AddNewProcedure(TvDBDCustomModelPage* page, const QString& name,
                                     const QStringList* names);
    TvDBDStoredFunc* AddNewFunction(TvDBDCustomModelPage* page, const QString& name,
                                    const QStringList* names);

    // A relation the holding table reads from the host; nullptr when there is none.
    TvDBDRelation* AddRelationByName(TvDBDCustomModelPage* page, const QString& relName,
                                     const QString& tableName);

    // Reads a legacy diagram stream (first byte 2) or a diagram file. Throws
    // EvDBDDiagramError, naming FileName, and leaves the diagram as it was on a bad input.
    void LoadFromStream(QIODevice& stream, const QString& fileName = {});
    void LoadFromBytes(const QByteArray& bytes, const QString& fileName = {});
    void LoadLegacyStream(const QByteArray& bytes, const QString& fileName = {});
    void SaveToStream(QIODevice& stream) const;
    QByteArray SaveToBytes() const;

    TvDBDModelOptions* ModelOptions() const { return qobject_cast<TvDBDModelOptions*>(Options()); }
    // Set while a diagram is read: placing an item leaves the other items' relations alone, and
    // every holder reads its relations once at the end.
    bool DeferRelations = false;
    // While held (a diagram being read), TableExists and its kin answer from one fetch of
    // each of the host's lists; released, they ask the host each time.
    void HoldLists(bool hold);

private:
    template <typename T>
    T* PlaceItem(TvDBDCustomModelPage* page, const QString& name, const QPoint& pos, int32_t width,
                 int32_t height, bool (TvDBDModel::*exists)(const QString&) const, T* existing,
                 bool relations);
    template <typename T>
    T* PlaceListed(TvDBDCustomModelPage* page, const QString& name, const QStringList* names);
    template <typename T>
    T* NewThrough(const TCreateEvent& event, TvDBDCustomModelPage* page, const QPoint& pos,
                  T* (TvDBDModel::*add)(TvDBDCustomModelPage*, const QString&, const QPoint&,
                                        int32_t, int32_t));
    void EditThrough(const TEditEvent& event, TvDBDCustomItemsList* item);
    // A new item and its rows take the popup menus of their kinds.
    void TakePopupMenus(TvDBDCustomItemsList* item) const;
    bool Lists(const TNamesEvent& event, const QString& name) const;
    QStringList FetchList(const TNamesEvent& event) const;
    bool FHoldLists = false;
    mutable std::unordered_map<const TNamesEvent*, QSet<QString>> FHeldLists;
};

} // namespace harlock
