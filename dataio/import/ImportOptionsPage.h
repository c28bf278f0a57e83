#pragma once

#include <QWidget>

#include <functional>

class QButtonGroup;
class QRadioButton;
class QSpinBox;

namespace harlock {

class TImportOptions;

// The options page of the import wizard: when the run commits, how many records it imports
// and what a row that fails does.
class TImportOptionsPage : public QWidget {
    Q_OBJECT
public:
    // The buttons of rgOnError: the options' StopOnError and RollbackOnError.
    enum TErrorAction : int { ieaSkipRow, ieaStop, ieaRollback };

    explicit TImportOptionsPage(QWidget* parent = nullptr);

    void LoadFrom(const TImportOptions& options);
    void StoreInto(TImportOptions& options) const;
    // Each change goes into options at once, except while quiet() answers true. A later
    // call binds the page to other options.
    void Bind(TImportOptions* options, std::function<bool()> quiet);

    QButtonGroup* rgCommit = nullptr;
    QSpinBox* edCommitRecCount = nullptr;
    QRadioButton* rbImportAll = nullptr;
    QRadioButton* rbImportOnly = nullptr;
    QSpinBox* edImportRecCount = nullptr;
    QButtonGroup* rgOnError = nullptr;

private:
    bool Live() const { return FOptions && !(FQuiet && FQuiet()); }

    TImportOptions* FOptions = nullptr;
    std::function<bool()> FQuiet;
};

} // namespace harlock
