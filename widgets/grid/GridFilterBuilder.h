#pragma once
// The filter builder: a view's whole criteria as a tree of AND/OR groups and
// conditions to edit, apply, save to a filter file and open again.

#include "widgets/grid/GridFilter.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace harlock {

class TGridView;

class TGridFilterBuilderDialog : public QDialog {
    Q_OBJECT

public:
    explicit TGridFilterBuilderDialog(TGridView* view, QWidget* parent = nullptr);

    QTreeWidget* Tree() const { return FTree; }
    QTreeWidgetItem* RootItem() const;
    // The criteria as the rows stand.
    TGridFilterNode Criteria() const;
    // Its filter text (values through the view's value hook).
    QString FilterText() const;

    // A condition (first filterable column, equals, no value) or a group (and)
    // at the end of a group (the root when null); answers the new row.
    QTreeWidgetItem* AddCondition(QTreeWidgetItem* group = nullptr);
    QTreeWidgetItem* AddGroup(QTreeWidgetItem* group = nullptr);
    // The root stays; other rows go with their rows below.
    void RemoveRow(QTreeWidgetItem* item);
    void ClearAll();
    // A condition row's field, operator and value texts (in-list values are
    // separated by ","; the second text is the upper bound of between).
    void SetCondition(QTreeWidgetItem* item, const QString& fieldName, TGridFilterOperator op,
                      const QString& text, const QString& text2 = {});
    void SetGroupOperator(QTreeWidgetItem* group, TGridFilterBoolOperator op);
    // Replaces the rows by the criteria.
    void SetCriteria(const TGridFilterNode& root);

    // The view's criteria become the rows' (active).
    void Apply();
    // Filter files hold the criteria stream. Load answers false, with the error
    // text "Can't build filter from source", for a file that is not one.
    bool SaveToFile(const QString& fileName) const;
    bool LoadFromFile(const QString& fileName, QString* error = nullptr);

    // Asked for a file name instead of the file dialogs (save: true for Save As).
    std::function<QString(bool save)> OnFileName;
    // Shows an error (a message box when unset).
    std::function<void(const QString& text)> OnError;

private:
    QTreeWidgetItem* MakeGroupRow(QTreeWidgetItem* parent, TGridFilterBoolOperator op);
    QTreeWidgetItem* MakeConditionRow(QTreeWidgetItem* parent, const TGridFilterNode& node);
    void ReadNode(QTreeWidgetItem* item, TGridFilterNode& node) const;
    void FillNode(QTreeWidgetItem* parent, const TGridFilterNode& node);
    QTreeWidgetItem* CurrentGroup() const;
    void ShowError(const QString& text);
    void OpenFile();
    void SaveFile();

    TGridView* FView;
    QTreeWidget* FTree;
};

} // namespace harlock
