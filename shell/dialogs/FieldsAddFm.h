#pragma once

// Picks columns of one table or view with a two-list control.

#include "shell/dialogs/LocFm.h"

#include <QPointer>

namespace harlock {

class TAction;
class TExtraDualList;
class TMetaDatabase;
class TMetaItemsCollection;

class TfrmFieldsAdd : public TLocalizedFrame {
    Q_OBJECT
public:
    static constexpr int ColumnImage = 4;

    explicit TfrmFieldsAdd(QWidget* parent = nullptr);

    void SetDatabase(TMetaDatabase* database);
    TMetaDatabase* Database() const;
    QString TableName() const { return FTableName; }
    // Nothing when unchanged; otherwise the columns of the new table are listed.
    void SetTableName(const QString& name);
    // As SetTableName, listing the given columns (a project's table, for example).
    void SetTable(const QString& name, TMetaItemsCollection* columns);
    // The columns to list (the metadata model keeps them); looked up by name when none.
    void SetColumns(TMetaItemsCollection* columns);
    void FillFields();
    // How many times the list was filled.
    int FillCount() const { return FFillCount; }

    TExtraDualList* dlFieldsList = nullptr;
    TAction* aAddField = nullptr;
    TAction* aRemoveField = nullptr;
    TAction* aFieldUp = nullptr;
    TAction* aFieldDown = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QObject> FDatabase;
    QPointer<TMetaItemsCollection> FColumns;
    QString FTableName;
    int FFillCount = 0;
};

} // namespace harlock
