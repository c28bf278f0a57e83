#pragma once

// The privilege grid of one grantee: one row per object with a cell per privilege (not
// granted, granted, granted with grant option) and, for tables and views, a second grid
// with the column-level Update and References privileges of the focused object. The frame
// talks only to its owner: it asks for objects, privileges, columns and rules through its
// events and hands every change back the same way.

#include "ibmodel/IBGrants.h"
#include "shell/dialogs/LocFm.h"

#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QMenu;

namespace harlock {

class TAction;
class TFormStorage;
class TImageList;
class TMetaDatabase;
class TSplitter;
class TcxTreeList;
class TcxTreeListColumn;
class TcxTreeListNode;
struct TcxTreeListCustomDrawInfo;

// What the grid asks its owner (OnQuery) about an object row.
enum TGrantsQuestion : int {
    // Privileges are editable at all (asked with kind nkNone).
    gqEditable = 0,
    // The grantee owns the object.
    gqOwner = 1,
    // Grant option may be given on the object.
    gqGrantOption = 2,
};

// The actions of a privilege grid: on the focused cell, its row, its column and on all.
struct TGrantActionSet {
    // All of them, in menu order.
    std::array<TAction*, 11> GrantActions() const
    {
        return {aGrant,         aRevoke,        aGrantWithGO,   aGrantAll,
                aRevokeAll,     aGrantAllWGO,   aGrantOnAll,    aRevokeOnAll,
                aGrantOnAllWGO, aGrantAllOnAll, aRevokeAllOnAll};
    }

    TAction* aGrant = nullptr;
    TAction* aRevoke = nullptr;
    TAction* aGrantWithGO = nullptr;
    TAction* aGrantAll = nullptr;
    TAction* aRevokeAll = nullptr;
    TAction* aGrantAllWGO = nullptr;
    TAction* aGrantOnAll = nullptr;
    TAction* aRevokeOnAll = nullptr;
    TAction* aGrantOnAllWGO = nullptr;
    TAction* aGrantAllOnAll = nullptr;
    TAction* aRevokeAllOnAll = nullptr;
};

class TGrantsFrame : public TLocalizedFrame, public TGrantActionSet {
    Q_OBJECT
public:
    // Cell values: images of the shared menu list.
    static constexpr int ImageNotGranted = 221;
    static constexpr int ImageGranted = 286;
    static constexpr int ImageGrantOption = 346;
    static constexpr int ImageColumnMark = 592;
    // The privilege columns' tags are privilege kinds (TPrivilegeKind); the flags of
    // OnGetPrivileges are TColumnPrivilegeFlag bits.

    explicit TGrantsFrame(QWidget* parent = nullptr);
    ~TGrantsFrame() override;

    static int PrivilegeToImage(int state);
    static TPrivilegeState ImageToPrivilege(int image);
    // The grant object kind and the grantee kind of an object of a node kind.
    static TGrantObjectKind GetGrantObjectType(int objectKind);
    static TGranteeKind GetGranteeType(int objectKind);

    TMetaDatabase* Database() const;
    // Without a database the frame shows and does nothing.
    void SetDatabase(TMetaDatabase* database);

    void AddObject(const QString& name, const QString& column, int kind);
    void Refresh();
    void RefreshPrivileges();
    void LoadLayout(TFormStorage* storage);
    void SaveLayout(TFormStorage* storage);
    void SetPopupMenu(QMenu* menu);
    void SetGroupByType(bool value);
    bool GroupByType() const { return FGroupByType; }
    // Only objects whose names start with the filter (any letter case) are added.
    void SetNameFilter(const QString& filter) { FNameFilter = filter; }
    QString NameFilter() const { return FNameFilter; }
    // Objects without any privilege are not added.
    void SetHideEmpty(bool value) { FHideEmpty = value; }
    bool HideEmpty() const { return FHideEmpty; }

    QString CurrentName() const { return FCurrentName; }
    int CurrentType() const { return FCurrentType; }
    TcxTreeList* ActiveList() const { return FActiveList; }
    // The column pane's height before it was collapsed.
    int ColPaneHeight() const { return FColPaneHeight; }
    // The marker bits of an object row.
    static constexpr int MarkColumnUpdate = 1, MarkColumnReferences = 2, MarkNoPrivileges = 4;
    static int RowMarker(const TcxTreeListNode* node);
    static int RowKind(const TcxTreeListNode* node);

    // Owner events.
    std::function<void(TGrantsFrame*)> OnFill;
    // The question is a TGrantsQuestion.
    std::function<bool(TGrantsFrame*, const QString& name, int question, int kind)> OnQuery;
    std::function<bool(TGrantsFrame*, int privilege, int grantObjectType)> OnIsPrivilegeApplicable;
    std::function<void(TGrantsFrame*, const QString& name, int& flags,
                       std::optional<TIBPrivilegeRecord>& record, int kind, const QString& column)>
        OnGetPrivileges;
    std::function<void(TGrantsFrame*, const QString& name, QStringList& columns, int kind)> OnGetColumns;
    std::function<bool(TGrantsFrame*, int kind, QString& caption)> OnCanShowColumns;
    std::function<void(TGrantsFrame*, const QString& name, int state, int privilege, int kind,
                       const QString& column)>
        OnSetPrivilege;
    std::function<void(TGrantsFrame*, const QString& name, const TIBPrivilegeRecord& record, int kind,
                       const QString& column)>
        OnSetPrivileges;
    std::function<void(TcxTreeList*)> OnChanged;
    std::function<void(TGrantsFrame*)> OnActionsUpdated;
    std::function<void(TGrantsFrame*, bool columnGridActive)> OnContextPopup;

    // Handlers.
    void ActionTimerTimer();
    void ColTimerTimer();
    void aGrantExecute(TAction* action);
    void aGrantAllExecute(TAction* action);
    void aGrantOnAllExecute(TAction* action);
    void aGrantAllOnAllExecute(TAction* action);
    void SplitterBeforeClose();
    void tlGrantsContextPopup(TcxTreeList* list, const QPoint& globalPos);
    void tlGrantsCustomDrawCell(TcxTreeList* list, QPainter* painter, TcxTreeListCustomDrawInfo& info);
    void tlGrantsDataChanging(TcxTreeList* list, TcxTreeListNode* node, int column, int newImage);
    void tlGrantsDblClick(TcxTreeList* list, TcxTreeListNode* node, int column);
    void tlGrantsEnter(TcxTreeList* list);
    void tlGrantsFocusedColumnChanged(TcxTreeList* list);
    void tlGrantsFocusedNodeChanged(TcxTreeListNode* focused);
    void tlGrantsKeyPress(TcxTreeList* list, int key);

    TcxTreeList* tlGrants = nullptr;
    TcxTreeListColumn* tlcGrantsObjectName = nullptr;
    TcxTreeListColumn* tlcGrantsObjectType = nullptr;
    TcxTreeListColumn* tlcGrantsSelect = nullptr;
    TcxTreeListColumn* tlcGrantsInsert = nullptr;
    TcxTreeListColumn* tlcGrantsUpdate = nullptr;
    TcxTreeListColumn* tlcGrantsDelete = nullptr;
    TcxTreeListColumn* tlcGrantsExecute = nullptr;
    TcxTreeListColumn* tlcGrantsReferences = nullptr;
    TcxTreeListColumn* tlcGrantsUsage = nullptr;
    QWidget* paColPrivs = nullptr;
    QLabel* paCapt = nullptr;
    TcxTreeList* tlColGrants = nullptr;
    TcxTreeListColumn* tlcColGrantsObjectName = nullptr;
    TcxTreeListColumn* tlcColGrantsUpdate = nullptr;
    TcxTreeListColumn* tlcColGrantsReferences = nullptr;
    TSplitter* Splitter = nullptr;
    QTimer* ColTimer = nullptr;
    QTimer* ActionTimer = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Editable() const;
    bool Query(const QString& name, int question, int kind) const;
    bool Applies(int privilege, int grantObjectType) const;
    int RowGrantType(TcxTreeList* list, const TcxTreeListNode* node) const;
    // The object and kind a row's privileges belong to (a column row: the focused object).
    QString RowObjectName(TcxTreeList* list, const TcxTreeListNode* node) const;
    int RowObjectKind(TcxTreeList* list, const TcxTreeListNode* node) const;
    bool IsPrivilegeColumn(TcxTreeList* list, int column) const;
    int ColumnPrivilege(TcxTreeList* list, int column) const;
    void FillRow(const std::optional<TIBPrivilegeRecord>& record, TcxTreeListNode* node, bool columnRow);
    void ReadMarker(TcxTreeListNode* node, const std::optional<TIBPrivilegeRecord>& record, int flags);
    static void SetMarker(TcxTreeListNode* node, int marker);
    void SetCell(TcxTreeList* list, TcxTreeListNode* node, int column, int image);
    TIBPrivilegeRecord RowRecord(TcxTreeList* list, TcxTreeListNode* node) const;
    void SortRows(std::vector<TcxTreeListNode*>& rows) const;
    void ApplySorting();
    void RestartActionTimer();
    QString DisplayName(const QString& name, int kind) const;
    TImageList* MenuImages() const;

    QPointer<QObject> FDatabase;
    TcxTreeList* FActiveList = nullptr;
    QString FCurrentName;
    int FCurrentType = gokNone;
    QString FNameFilter;
    bool FHideEmpty = false;
    bool FGroupByType = false;
    TIBPrivilegeRecord FPrivileges{};
    bool FApplyChanges = false;
    bool FSingleChange = false;
    bool FUpdating = false;
    bool FFocusDetached = false;
    int FHandingOver = 0;
    int FColPaneHeight = 99;
    QPointer<QMenu> FPopupMenu;
    // Rows collected while the owner fills the grid; inserted sorted at the end.
    std::vector<TcxTreeListNode*>* FPending = nullptr;
    mutable TImageList* FOwnMenuImages = nullptr;
};

} // namespace harlock
