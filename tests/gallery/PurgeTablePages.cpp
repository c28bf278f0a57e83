// The Purge Table dialog: as it opens, with the rule box ticked, and while a purge runs.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBMeta.h"
#include "objeditors/TruncOptionsFm.h"
#include "objeditors/TruncateTableF.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace harlock {
namespace {

// Creates the purge dialog for the table CUSTOMER and sets its controls directly to the state that
// each page shows. No purge is started: the running page only disables the input and shows the
// progress panel with fixed values. The dialogs share one database object, which is never
// connected here.
TIFDatabase* PurgeDatabase()
{
    static TIFDatabase* db = [] {
        auto* d = CreateMetaObject<TIFDatabase>(nullptr);
        d->SetAlias("Employee");
        d->SetLogin("SYSDBA");
        return d;
    }();
    return db;
}

QWidget* PurgeTableDialog(bool rules, bool running)
{
    auto* dialog = CreateForm<TfmTruncateTable>();
    dialog->SetDatabase(PurgeDatabase());
    dialog->SetTableText(QStringLiteral("CUSTOMER"));
    // The box is ticked before the rule is chosen, as the rule belongs to that option.
    if (rules) {
        dialog->frmOptions->SetChangeDeleteRules(true);
        dialog->frmOptions->SetDeleteRule(3);
    }
    if (running) {
        // The look of a run, without a server.
        dialog->frmOptions->setEnabled(false);
        dialog->frmOkCancel->buOK->setEnabled(false);
        dialog->paProgress->show();
        dialog->laProgress->setText(QStringLiteral("Complete data deletion for table CUSTOMER"));
        // The range is set before the value, so that 2 of 4 shows as a half-filled bar.
        dialog->pbProgress->setRange(0, 4);
        dialog->pbProgress->setValue(2);
    }
    return dialog;
}

HARLOCK_GALLERY_PAGE("PurgeTable", "opened", [] { return PurgeTableDialog(false, false); });
HARLOCK_GALLERY_PAGE("PurgeTable", "delete-rules", [] { return PurgeTableDialog(true, false); });
// Both flags are set, so the disabled options still show the ticked box and the chosen rule.
HARLOCK_GALLERY_PAGE("PurgeTable", "running", [] { return PurgeTableDialog(true, true); });

} // namespace
} // namespace harlock
