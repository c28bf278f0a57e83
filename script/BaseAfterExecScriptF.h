#pragma once

// The Register Database dialog after a script run: the databases the run created or
// connected that are not registered yet, the user picks which to register.

#include "shell/dialogs/DialogTreeF.h"

#include <QStringList>

class QLabel;

namespace harlock {

class TExtraDualList;

class TfmBaseAfterExecScript : public TfmDialogTree {
    Q_OBJECT
public:
    explicit TfmBaseAfterExecScript(QWidget* parent = nullptr);

    void SetAliases(const QStringList& aliases);
    // The aliases moved to the selected side.
    QStringList SelectedAliases() const;
    // OK is enabled exactly while something is selected.
    void UpdateOkButton();

    TTabSheet* tsDatabases = nullptr;
    QLabel* laSelect = nullptr;
    TExtraDualList* dlDatabases = nullptr;
};

// Shows the dialog for the aliases; on return the list holds the chosen ones (none after
// Cancel). A test may answer instead of the user.
void ShowRegisterDatabasesDialog(QStringList& aliases);
extern std::function<void(TfmBaseAfterExecScript* dialog)> RegisterDatabasesDialogShowHook;

} // namespace harlock
