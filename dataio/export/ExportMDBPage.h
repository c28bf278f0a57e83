#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;

namespace harlock {

class TMDBOptions;

// The Access format's page of the export wizard: the table and whether it is created.
// The settings are kept; no writer for the format runs here.
class TExportMDBPage : public QWidget {
    Q_OBJECT
public:
    explicit TExportMDBPage(QWidget* parent = nullptr);

    // Shows the options.
    void LoadFrom(const TMDBOptions& options);
    // Writes the controls into the options.
    void StoreInto(TMDBOptions& options) const;
    // Writes each change into options at once, except while quiet() answers true.
    void Bind(TMDBOptions* options, std::function<bool()> quiet);

    QLineEdit* edMDBTableName = nullptr;
    QCheckBox* chMDBAutoCreateTable = nullptr;
};

} // namespace harlock
