#pragma once

#include "dataio/import/ImportPageBinding.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QRadioButton;
class QSpinBox;

namespace harlock {

class TImportOptions;

// The options page of the import wizard: when the run commits, how many records it imports
// and what a row that fails does.
class TImportOptionsPage : public QWidget, public TImportPageBinding<TImportOptions> {
    Q_OBJECT
public:
    // The buttons of rgOnError: the options' StopOnError and RollbackOnError.
    enum TErrorAction : int { ieaSkipRow, ieaStop, ieaRollback };

    explicit TImportOptionsPage(QWidget* parent = nullptr);

    void LoadFrom(const TImportOptions& options);
    void StoreInto(TImportOptions& options) const;

    QButtonGroup* rgCommit = nullptr;
    QSpinBox* edCommitRecCount = nullptr;
    QRadioButton* rbImportAll = nullptr;
    QRadioButton* rbImportOnly = nullptr;
    QSpinBox* edImportRecCount = nullptr;
    QButtonGroup* rgOnError = nullptr;
};

} // namespace harlock
