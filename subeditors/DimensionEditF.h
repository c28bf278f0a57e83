#pragma once

// The small dialog that asks for the lower and upper bound of one array dimension of a
// column, and the column editor's reading and writing of a bounds text.

#include "shell/dialogs/DialogF.h"

#include <QList>
#include <QPair>
#include <QString>

class QLabel;
class QLineEdit;

namespace harlock {

class TOkCancelFrame;

// One dimension: lower and upper bound.
using TColumnDimension = QPair<int, int>;

// "[1:10,0:5]" or "[5]" (lower bound 1) into rows; reading stops at the first part whose
// lower bound is negative or not a number or whose upper bound is not above 0.
QList<TColumnDimension> ParseColumnDimensions(const QString& text);
// "[l:u,...]" with both bounds always written; empty for no rows.
QString FormatColumnDimensions(const QList<TColumnDimension>& rows);
// A bound typed into the dialog: its value, or -1 for a text that is no whole number.
int BoundValueOf(const QString& text);
// The dialog's check on OK: empty when the bounds are fine, else the message to show.
QString CheckDimensionBounds(const QString& lowerText, const QString& upperText);

class TfmDimensionEdit : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmDimensionEdit(QWidget* parent = nullptr);

    // Shows the values and runs the dialog; after OK both hold the entered bounds.
    bool Execute(int& lower, int& upper);
    void done(int result) override;

    QLabel* laLBound = nullptr;
    QLineEdit* edLBound = nullptr;
    QLabel* laUBound = nullptr;
    QLineEdit* edUBound = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;

    // The error box of a refused OK; tests answer it.
    static std::function<void(const QString& text)>& ErrorHook();

private:
    bool FormCloseQuery(int result);
};

// Runs the dialog on the two values; true after OK, with both replaced.
bool ShowDimensionEdit(int& lower, int& upper);

} // namespace harlock
