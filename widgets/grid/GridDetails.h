#pragma once
// Detail rows of a master table view: after the expanded master record one row
// more, spanned over the columns, holds the detail host (a tab per child level
// and the child level's view). One master record is expanded at a time, so each
// child level keeps one view.

#include "platform/db/DataSetTableModel.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace harlock {

class TGridLevel;
class TGridView;

class TGridDetailModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role { DetailRowRole = Qt::UserRole + 60 };

    explicit TGridDetailModel(TDataSetTableModel* source, QObject* parent = nullptr);
    TDataSetTableModel* Source() const { return FSource; }

    // -1: none.
    int ExpandedRecord() const { return FExpanded; }
    void SetExpandedRecord(int record);
    // The view row of the detail row (-1 when nothing is expanded).
    int DetailRow() const { return FExpanded < 0 ? -1 : FExpanded + 1; }
    int RecordOfRow(int row) const;
    int RowOfRecord(int record) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    QPointer<TDataSetTableModel> FSource;
    int FExpanded = -1;
};

// The detail host: tabs of the child levels over their views.
class TGridDetailHost : public QWidget {
    Q_OBJECT

public:
    TGridDetailHost(TGridLevel* masterLevel, QWidget* parent);
    ~TGridDetailHost() override;
    QTabBar* Tabs() const { return FTabs; }
    int ActiveDetailIndex() const;
    void SetActiveDetailIndex(int index);
    TGridView* ActiveView() const;
    // Tabs are hidden for a single level when asked.
    void SetHideTabsForOne(bool value);

private:
    void Release();
    TGridLevel* FLevel;
    QTabBar* FTabs;
    QStackedWidget* FStack;
    std::vector<QPointer<QWidget>> FSites;
    bool FHideForOne = true;
};

// Load-all linking: the detail view's dataset shows the records whose detail key
// fields equal the master record's key fields (";"-separated names). An empty
// master record (-1) clears the link.
void LinkDetailRecords(TGridView* master, int masterRecord, TGridView* detail);

} // namespace harlock
