#pragma once
// The column summary dialog: per column of a table view the summary kind and
// number format of its footer, group footer and group row. Changes go into the
// view's columns at once.

#include "widgets/grid/Grid.h"

#include <QDialog>
#include <QPointer>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace harlock {

class TfmGridSummary : public QDialog {
    Q_OBJECT

public:
    explicit TfmGridSummary(TGridView* view, QWidget* parent = nullptr);
    void FocusColumn(TGridColumn* column);
    // place: 0 footer, 1 group footer, 2 group row.
    QRadioButton* Radio(int place, TGridSummaryKind kind) const;
    QLineEdit* FormatEdit(int place) const;
    QListWidget* ColumnList() const { return FList; }

private:
    TGridColumn::TSummary* Summary(int place) const;
    void SetupRadios(int place, int kind, TFieldType type);
    QPointer<TGridView> FView;
    QPointer<TGridColumn> FColumn;
    QListWidget* FList;
    QRadioButton* FRadios[3][6] = {};
    QLineEdit* FFormats[3] = {};
    bool FFilling = false;
};

void ShowGridSummaryDialog(TGridView* view);

} // namespace harlock
