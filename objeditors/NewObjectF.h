#pragma once

// The new object chooser: the kinds of object a connected database offers, as the explorer
// shows them; OK hands the kind to the explorer, which opens its editor for a new object.

#include "metamodel/core/MetaDatabases.h"
#include "shell/dialogs/DialogF.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;

namespace harlock {

class TMetaDatabase;
class TOkCancelFrame;
class TTitlePanel;

class TfmNewObject : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmNewObject(QWidget* parent = nullptr);

    TMetaDatabase* Database() const { return FDatabase; }
    virtual void SetDatabase(TMetaDatabase* database);
    // The object group of the selected item, or -1.
    int32_t GetSelectedKind() const;

    virtual void FillKinds();
    // A list item for the object group, or nothing.
    virtual QListWidgetItem* AddKind(int32_t kind);

    QLabel* laDatabase = nullptr;
    QComboBox* cbDatabase = nullptr;
    TTitlePanel* tpSelectType = nullptr;
    QListWidget* lvNew = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void cbDatabasePropertiesCloseUp();
    void lvNewDblClick();

    QPointer<TMetaDatabase> FDatabase;
};

class TfmIBNewObject : public TfmNewObject {
    Q_OBJECT
public:
    explicit TfmIBNewObject(QWidget* parent = nullptr);
    QListWidgetItem* AddKind(int32_t kind) override;
};

// Runs the chooser for the database (or the first connected one); with OK the explorer
// creates an object of the chosen kind in the database chosen.
void ShowNewObjectDialog(TMetaDatabase* database);
// Registers "CreateNewObjectDialog" (the main window's New Object), which runs the chooser
// for the current database.
void InstallNewObjectDialog();

} // namespace harlock
