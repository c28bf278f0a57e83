#pragma once

#include "dataio/import/ImportMapPage.h"
#include "dataio/import/ImportPageBinding.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QVBoxLayout;

namespace harlock {

class TfrTripleList;
class TImportEngine;

// A mapping page of three lists (the destination fields, the source's fields and the pairs
// made of them): the XML data packet's and the Access source's fields.
class TImportMapListPage : public QWidget, public IImportMapPage {
    Q_OBJECT
public:
    // pageName and listName: the object names of the page and of its lists.
    TImportMapListPage(const char* pageName, const char* listName, QWidget* parent = nullptr);

    // The fields are the destinations, the map lines the pairs.
    void FillFields(const QStringList& fields) override;
    void BuildMap(QStringList& map) const override;
    bool ApplyMapLine(const QString& name, const QString& value) override;
    // The first rows of the lists focused.
    void MapApplied() override;
    bool HasMappedField() const override;

    TfrTripleList* Lists = nullptr;

protected:
    QVBoxLayout* PageLayout = nullptr;
};

// The DBF page of the import wizard: the map lists, whether deleted records are skipped and
// the code page the table is read in.
class TImportDBFPage : public TImportMapListPage, public TImportPageBinding<TImportEngine> {
    Q_OBJECT
public:
    explicit TImportDBFPage(QWidget* parent = nullptr);

    // A charset no entry stands for (from a template) selects none; it stays until the
    // user picks one.
    void LoadFrom(const TImportEngine& engine);
    // The charset is stored only when an entry is selected.
    void StoreInto(TImportEngine& engine) const;

    QCheckBox* chDBFSkipDeleted = nullptr;
    QComboBox* cbDBFCharSet = nullptr;
};

} // namespace harlock
