#pragma once

// The dialog that puts the columns of one table into a new order, by buttons or by
// dragging; on OK, when the order changed, a descendant applies it.

#include "shell/BaseF.h"

#include <QPointer>
#include <QStringList>

class QPushButton;

namespace harlock {

class TIFDatabase;
class TIFField;
class TIFTable;
class TOkCancelFrame;
class TcxTreeList;
class TcxTreeListColumn;
class TcxTreeListNode;

class TfmBaseReorder : public TBaseForm {
    Q_OBJECT
public:
    static constexpr int ColumnImage = 4;

    explicit TfmBaseReorder(QWidget* parent = nullptr);

    // The table and its column names in the new order.
    virtual void ApplyColumnOrder(TIFTable* table, const QStringList& names) = 0;
    // The "Data Type" text of a column; empty leaves that column hidden.
    virtual void GetColumnTypeText(TIFField* column, QString& text) { text.clear(); }

    void SetDatabase(TIFDatabase* database);
    TIFDatabase* Database() const;
    QString TableName;

    // Moves row from to row to, shifting the rows between one step towards from.
    void MoveRow(int from, int to);
    void buUpClick();
    void buDownClick();
    // Only a drag of this list's own rows onto another row.
    void tlColumnsDragOver(const QList<TcxTreeListNode*>& nodes, TcxTreeListNode* target,
                           bool& accept);
    void tlColumnsMoveTo(const QList<TcxTreeListNode*>& nodes, TcxTreeListNode* target);
    // The rows' names in their order.
    QStringList RowNames() const;
    // Fills the rows from the table's columns (FormShow's work).
    void FillRows();

    void InitHelpContext() override { HelpContext = 5433; }
    void done(int result) override;

    TcxTreeList* tlColumns = nullptr;
    TcxTreeListColumn* tlColumnsName = nullptr;
    TcxTreeListColumn* tlColumnsType = nullptr;
    QWidget* paButtons = nullptr;
    QPushButton* buUp = nullptr;
    QPushButton* buDown = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;

protected:
    void FormShow() override;
    // The table, re-read when outdated.
    TIFTable* FindTable();

private:
    QPointer<QObject> FDatabase;
};

} // namespace harlock
