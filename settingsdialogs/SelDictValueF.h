#pragma once

// A small list dialog that picks one value of a list (a host, a database).

#include "shell/dialogs/DialogF.h"

#include <QStringList>

class QLabel;

namespace harlock {

class TOkCancelFrame;
class TcxTreeList;

class TfmSelDictValue : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmSelDictValue(QWidget* parent = nullptr);

    QString GetStorageSection(int kind) const override { return QStringLiteral("SelectValue"); }
    // The non-blank entries of the list; a blank label hides the label.
    void SetValues(const QStringList& values, const QString& caption, const QString& label = {});
    QString FocusedValue() const;

    QLabel* laValues = nullptr;
    TcxTreeList* tlValues = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;
};

// Shows the dialog for the non-blank entries; false at once when there is none, or on
// Cancel. The chosen text goes to chosen.
bool PickValue(const QStringList& values, const QString& caption, QString& chosen, const QString& label = {});

} // namespace harlock
