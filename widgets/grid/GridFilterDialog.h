#pragma once
// The filter UI of a column: the custom filter dialog (two conditions joined by
// AND or OR) and the value a typed text stands for in a field's kind.

#include "widgets/grid/GridFilter.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace harlock {

class TField;
class TGridColumn;
class TGridView;

// A typed text as a value of the field's kind (numbers, dates, Booleans); the
// text itself when it does not convert. An empty text is NULL.
QVariant FilterValueFromText(const TField* field, const QString& text);

class TGridCustomFilterDialog : public QDialog {
    Q_OBJECT

public:
    TGridCustomFilterDialog(TGridView* view, TGridColumn* column, QWidget* parent = nullptr);

    // The operators offered, in the order of the combo boxes.
    static const std::vector<TGridFilterOperator>& Operators();
    static QString OperatorCaption(TGridFilterOperator op);

    // row 0 or 1; a row without a value text and not blank/non-blank is left out.
    void SetCondition(int row, TGridFilterOperator op, const QString& text);
    void SetOr(bool value);
    // Replaces the column's conditions by the dialog's (nothing set: they are removed).
    void Apply();

private:
    TGridView* FView;
    TGridColumn* FColumn;
    QComboBox* FOps[2];
    QLineEdit* FValues[2];
    QRadioButton* FAnd;
    QRadioButton* FOr;
};

} // namespace harlock
