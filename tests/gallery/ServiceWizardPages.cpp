// The backup wizard's pages for each kind, its options and a finished run with errors.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "services/DatabaseBackupF.h"
#include "services/DatabaseRestoreF.h"
#include "shell/controls/cxDvsEdit.h"
#include "shell/TolvBaseF.h"

#include <QRadioButton>

namespace harlock {
namespace {

class TGalleryBackup : public TfmDatabaseBackup {
public:
    TIFHost* HostOf(TMetaDatabase*) const override { return Host; }
    QList<TMetaDatabase*> RegisteredDatabases() const override { return {}; }
    TIFHost* Host = nullptr;
};

TIFDatabase* GalleryDatabase()
{
    static TIFDatabase* db = [] {
        auto* d = CreateMetaObject<TIFDatabase>(nullptr);
        d->SetAlias("Employee");
        d->SetHost("localhost");
        d->SetName("/var/lib/firebird/data/employee.fdb");
        d->SetLogin("SYSDBA");
        return d;
    }();
    return db;
}

TIFHost* GalleryHost()
{
    static TIFHost* host = [] {
        auto* h = CreateMetaObject<TIFHost>(nullptr);
        h->SetName("localhost");
        h->BinDirectory = QStringLiteral("/usr/bin");
        return h;
    }();
    return host;
}

// kind 0 full, 1 Firebird nbackup, 2 InterBase online dump, 3 InterBase archive.
QWidget* Backup(int kind, int page)
{
    auto* wizard = new TGalleryBackup;
    wizard->Host = GalleryHost();
    wizard->Clock = [] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)); };
    wizard->AfterConstruction();
    wizard->SetDatabase(GalleryDatabase());
    const bool interBase = kind >= 2;
    wizard->SetServerIdentity(interBase ? 1 : 2, interBase ? 8.0 : 2.5, true);
    wizard->SelectKind(kind == 1 || kind == 2 ? 1 : kind == 3 ? 2 : 0);
    wizard->SetActivePage(page);
    return wizard;
}

QWidget* FinishedWithErrors()
{
    auto* wizard = static_cast<TGalleryBackup*>(Backup(0, 3));
    TProgressFrame* frame = wizard->ProgressFrame;
    frame->ProgressMessage(pmStart, 3, {});
    frame->ProgressMessage(pmStatusAndLog, 0, QStringLiteral("Operation started!"));
    frame->ProgressMessage(pmStep, -1, {});
    frame->ProgressMessage(pmLog, 0, QStringLiteral("gbak: writing domains"));
    frame->ProgressMessage(pmError, 0, QStringLiteral("Failed: I/O error during \"open O_CREAT\" operation for file \"/backup/employee.fbk\""));
    frame->ProgressMessage(pmFailed, 0, {});
    return wizard;
}

HARLOCK_GALLERY_PAGE("BackupWizard", "full", [] { return Backup(0, 1); });
HARLOCK_GALLERY_PAGE("BackupWizard", "options", [] { return Backup(0, 2); });
HARLOCK_GALLERY_PAGE("BackupWizard", "nbackup", [] { return Backup(1, 1); });
HARLOCK_GALLERY_PAGE("BackupWizard", "online-dump", [] { return Backup(2, 1); });
HARLOCK_GALLERY_PAGE("BackupWizard", "archive", [] { return Backup(3, 1); });
HARLOCK_GALLERY_PAGE("BackupWizard", "finished-with-errors", [] { return FinishedWithErrors(); });

class TGalleryRestore : public TfmDatabaseRestore {
public:
    QList<TIFHost*> RegisteredHosts() const override { return {GalleryHost()}; }
    QList<TMetaDatabase*> RegisteredDatabases() const override { return {GalleryDatabase()}; }
    TIFHost* HostOf(TMetaDatabase*) const override { return GalleryHost(); }
};

QWidget* Restore(int page, bool existing)
{
    auto* wizard = new TGalleryRestore;
    wizard->AfterConstruction();
    wizard->edSourceName->setText(QStringLiteral("/backup/employee-2024.3.7-9.5.3.FBK"));
    wizard->edFileName->setText(QStringLiteral("/var/lib/firebird/data/employee2.fdb"));
    if (existing)
        wizard->rbExistingDatabase->setChecked(true);
    wizard->SetActivePage(page);
    return wizard;
}

HARLOCK_GALLERY_PAGE("RestoreWizard", "full-new-file", [] { return Restore(1, false); });
HARLOCK_GALLERY_PAGE("RestoreWizard", "full-existing-database", [] { return Restore(1, true); });
HARLOCK_GALLERY_PAGE("RestoreWizard", "options", [] { return Restore(2, false); });
HARLOCK_GALLERY_PAGE("RestoreWizard", "finish", [] { return Restore(3, false); });

} // namespace
} // namespace harlock
