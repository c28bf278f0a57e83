#pragma once

#include "dataio/import/ImportPageBinding.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QGroupBox;

namespace harlock {

class TExtraDualList;
class TImportEngine;

// The advanced page of the import wizard: the import mode, how rows are written (single
// commands, universal mode, batch insert) and the key columns an update or delete finds
// its rows by.
class TImportAdvancedPage : public QWidget, public TImportPageBinding<TImportEngine> {
    Q_OBJECT
public:
    explicit TImportAdvancedPage(QWidget* parent = nullptr);

    // The import mode, the mode type and the add type (the key columns: ShowKeyColumns).
    void LoadFrom(const TImportEngine& engine);
    // The modes; the key columns shown follow the selected list, the others stay.
    void StoreInto(TImportEngine& engine) const;

    // The destination fields the map names (in its order) offered as key columns: those
    // among keys selected, the others available.
    void ShowKeyColumns(const QStringList& map, const QStringList& fields,
                        const QStringList& keys);
    // Whether the mode needs no key columns or some are selected.
    bool KeyColumnsDone(const TImportEngine& engine) const;

    QGroupBox* gbImportMode = nullptr;
    QButtonGroup* rgImportMode = nullptr;
    QGroupBox* gbImportModeType = nullptr;
    QButtonGroup* rgImportModeType = nullptr;
    QGroupBox* gbAddType = nullptr;
    QButtonGroup* rgAddType = nullptr;
    TExtraDualList* dlKeyColumns = nullptr;

private:
    // The shown columns in keys follow the selected list.
    void SyncKeyColumns(QStringList& keys) const;
};

} // namespace harlock
