#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace harlock {

class TSQLOptions;

// The SQL script format's page of the export wizard: the statement terminator, the
// table and the commit options.
class TExportSQLPage : public QWidget {
    Q_OBJECT
public:
    explicit TExportSQLPage(QWidget* parent = nullptr);

    // Shows the options.
    void LoadFrom(const TSQLOptions& options);
    // Writes the controls into the options; an empty terminator keeps the options' one.
    void StoreInto(TSQLOptions& options) const;
    // Writes each change into options at once, except while quiet() answers true.
    void Bind(TSQLOptions* options, std::function<bool()> quiet);

    QLineEdit* edSQLStatementTerm = nullptr;
    QLineEdit* edSQLTableName = nullptr;
    QCheckBox* chSQLCreateTable = nullptr;
    QSpinBox* edSQLCommitRecCount = nullptr;
    QCheckBox* chSQLCommitAfterScript = nullptr;
    QLineEdit* edSQLCommitStatement = nullptr;
};

} // namespace harlock
