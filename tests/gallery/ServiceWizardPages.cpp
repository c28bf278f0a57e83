// The backup wizard's pages for each kind, its options and a finished run with errors.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "services/DatabaseBackupF.h"
#include "services/DatabasePurgeF.h"
#include "services/DatabaseRestoreF.h"
#include "services/DatabaseStartStopF.h"
#include "services/DatabaseStatisticsF.h"
#include "services/DatabaseValidationF.h"
#include "services/IBRebuildIndexWizardF.h"
#include "services/IncrementalRestorePage.h"
#include "services/SaveTemplateDlgF.h"
#include "servers/ConnectSSHFm.h"
#include "servers/IBConnectFm.h"
#include "shell/controls/dnDualList.h"
#include "shell/controls/cxDvsEdit.h"
#include "shell/TolvBaseF.h"
#include "objeditors/TruncOptionsFm.h"

#include <QFontDatabase>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>

namespace harlock {
namespace {

// Opens the backup, restore and maintenance wizards at chosen pages with sample input, without
// running a service. Small subclasses override the lookups of hosts and databases, so the wizards
// see one shared sample host and database instead of the registered ones. Helpers construct a
// wizard, call AfterConstruction, fill in its controls and activate a page; the page lambdas
// choose the variant. Finished runs are imitated by sending progress messages straight to the
// wizard's progress frame, in the order a run would send them.
class TGalleryBackup : public TfmDatabaseBackup {
public:
    TIFHost* HostOf(TMetaDatabase*) const override { return Host; }
    QList<TMetaDatabase*> RegisteredDatabases() const override { return {}; }
    TIFHost* Host = nullptr;
};

TIFDatabase* GalleryDatabase()
{
    // Made once and shared by the wizards of this gallery, so a change made to it through one page
    // is seen by the others.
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
    // One instance for the whole run, so each lookup that returns the host gives the same pointer.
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
    // A fixed clock keeps text built from the current time the same on each run.
    wizard->Clock = [] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)); };
    // The wizard is made with plain new, so this step is called here by hand. The host and clock
    // are assigned before it, so they are ready if it needs them.
    wizard->AfterConstruction();
    wizard->SetDatabase(GalleryDatabase());
    // Kinds 2 and 3 belong to InterBase and get identity 1 with version 8.0; kinds 0 and 1 get 2
    // with 2.5.
    const bool interBase = kind >= 2;
    wizard->SetServerIdentity(interBase ? 1 : 2, interBase ? 8.0 : 2.5, true);
    // Kinds 1 and 2 both become btIncremental, and the server identity set above is what tells
    // nbackup from an online dump. A value outside 1 to 3 falls through to a full backup.
    wizard->SelectKind(kind == 1 || kind == 2 ? TfmDatabaseBackup::btIncremental
                       : kind == 3           ? TfmDatabaseBackup::btArchive
                                             : TfmDatabaseBackup::btFull);
    // Activated last, when the server and the kind are already set.
    wizard->SetActivePage(page);
    return wizard;
}

QWidget* FinishedWithErrors()
{
    // The downcast holds because Backup creates a TGalleryBackup, though it returns a plain
    // QWidget pointer.
    auto* wizard = static_cast<TGalleryBackup*>(Backup(0, 3));
    TProgressFrame* frame = wizard->ProgressFrame;
    // A run of three steps that breaks off: one step is reported, then the error text, and
    // pmFailed closes it where a good run would send pmCompleted.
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

// The argument of HostOf is ignored, so whichever database the wizard asks about is placed on the
// sample host.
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
    // The stamp in the name is the moment of the fixed clock in Backup, 7 March 2024 at 9:05:03,
    // written without leading zeros.
    wizard->edSourceName->setText(QStringLiteral("/backup/employee-2024.3.7-9.5.3.FBK"));
    wizard->edFileName->setText(QStringLiteral("/var/lib/firebird/data/employee2.fdb"));
    // Ticked after the file name is typed and before the page is activated, so both variants start
    // from the same input.
    if (existing)
        wizard->rbExistingDatabase->setChecked(true);
    wizard->SetActivePage(page);
    return wizard;
}

HARLOCK_GALLERY_PAGE("RestoreWizard", "full-new-file", [] { return Restore(1, false); });
HARLOCK_GALLERY_PAGE("RestoreWizard", "full-existing-database", [] { return Restore(1, true); });
HARLOCK_GALLERY_PAGE("RestoreWizard", "options", [] { return Restore(2, false); });
HARLOCK_GALLERY_PAGE("RestoreWizard", "finish", [] {
    auto* wizard = static_cast<TfmDatabaseRestore*>(Restore(1, false));
    // The last page is found from the count, so this still holds when pages are added to the
    // wizard.
    wizard->SetActivePage(wizard->PageCount() - 1);
    return wizard;
});

// The nbackup chain: typed level by level, or ticked in a database's backup history.
QWidget* Incremental(bool history, bool typePage = false)
{
    // Starts from the plain full restore with its source and file names filled in, then switches
    // the type to incremental.
    auto* wizard = static_cast<TfmDatabaseRestore*>(Restore(1, false));
    wizard->rbIncremental->setChecked(true);
    TIncrementalRestorePage* page = wizard->tsBackupHistory;
    // An empty list of source databases keeps the page independent of what is registered.
    page->SourceCandidates = [] { return QList<TMetaDatabase*>(); };
    page->edNewLocalDatabase->setText(QStringLiteral("/var/lib/firebird/data/employee-restored.fdb"));
    if (history) {
        // Manual entry is switched off first, because the history takes the place of the typed
        // rows.
        page->SetManualFiles(false);
        const QDateTime at(QDate(2024, 3, 7), QTime(9, 5, 3));
        // Levels 0, 1 and 2 lie an hour apart: 9:05:03, 10:05:03 and 11:05:03.
        page->ShowHistory({{0, at, QStringLiteral("/backup/employee.l0.nbk")},
                           {1, at.addSecs(3600), QStringLiteral("/backup/employee.l1.nbk")},
                           {2, at.addSecs(7200), QStringLiteral("/backup/employee.l2.nbk")}});
    } else {
        page->SetLevelRow(0, QStringLiteral("/backup/employee.l0.nbk"));
        page->SetLevelRow(1, QStringLiteral("/backup/employee.l1.nbk"));
        // The third row has no file, which shows the place where the next level would be typed.
        page->SetLevelRow(2, QString());
    }
    // The type page is addressed by its number, the history page by looking up its index. With
    // typePage set, the rows filled above are on a page that is not in front.
    wizard->SetActivePage(typePage ? 1 : wizard->pcWizard->indexOf(page));
    return wizard;
}

// A new host typed on the host page, then reached through an SSH tunnel.
QWidget* RestoreNewHost(bool tunnelPage)
{
    auto* wizard = static_cast<TfmDatabaseRestore*>(Restore(1, false));
    wizard->rbHostNew->setChecked(true);
    // Next is used instead of SetActivePage, so the wizard takes its own route. The "new host"
    // choice has to be made before it, as that choice leads to the host page.
    wizard->Next();
    wizard->frmConnect->SetHostName(QStringLiteral("dbserver.example.org"));
    wizard->frmConnect->SetLogin(QStringLiteral("SYSDBA"));
    wizard->deBinDirectory->setText(QStringLiteral("/usr/bin"));
    if (tunnelPage) {
        // The host page is filled in before moving on to the tunnel page.
        wizard->Next();
        wizard->cbUseTunneling->setChecked(true);
        wizard->frmConnectSSH->SetHost(QStringLiteral("gateway.example.org"));
        wizard->frmConnectSSH->SetLogin(QStringLiteral("backup"));
    }
    return wizard;
}

HARLOCK_GALLERY_PAGE("RestoreWizard", "new-host", [] { return RestoreNewHost(false); });
HARLOCK_GALLERY_PAGE("RestoreWizard", "tunnel", [] { return RestoreNewHost(true); });
HARLOCK_GALLERY_PAGE("RestoreWizard", "type-incremental", [] { return Incremental(false, true); });
HARLOCK_GALLERY_PAGE("RestoreWizard", "incremental-levels", [] { return Incremental(false); });
HARLOCK_GALLERY_PAGE("RestoreWizard", "incremental-history", [] { return Incremental(true); });

// The InterBase journal archive and online dump pages, each with "New host" chosen.
class TGalleryJournalRestore : public TGalleryRestore {
public:
    // The journal pages ask for their hosts through a separate lookup, so it needs its own
    // override on top of those in TGalleryRestore.
    QList<TIFHost*> JournalHosts() const override { return {GalleryHost()}; }
};

QWidget* RestoreJournalKind(bool dump)
{
    // Created here and not through Restore, because Restore makes a TGalleryRestore, which lacks
    // the JournalHosts override.
    auto* wizard = new TGalleryJournalRestore;
    wizard->AfterConstruction();
    if (dump) {
        wizard->rbOnlineDump->setChecked(true);
        wizard->feDumpFileName->setText(QStringLiteral("/dumps/ledger.gdmp"));
        wizard->edDumpUserName->setText(QStringLiteral("SYSDBA"));
        wizard->deDumpBinDirectory->setText(QStringLiteral("/opt/interbase/bin/"));
        wizard->chDumpRenameResultFile->setChecked(true);
        wizard->feDumpNewFileName->setText(QStringLiteral("/data/ledger2.ib"));
        wizard->chDumpRegisterOnHost->setChecked(true);
        // Chosen after the option to register on a host is ticked, since the choice of host
        // belongs to that option.
        wizard->rbDumpNewHost->setChecked(true);
    } else {
        wizard->rbArchiveBackup->setChecked(true);
        wizard->feSourceFile->setText(QStringLiteral("/archive/ledger.DATABASE"));
        wizard->edArchiveUserName->setText(QStringLiteral("SYSDBA"));
        wizard->feNewDBFilename->setText(QStringLiteral("/data/ledger-restored.ib"));
        wizard->rbArchiveNewHost->setChecked(true);
    }
    // Page positions are looked up from the page objects, so inserting a page does not send this
    // to the wrong one.
    wizard->SetActivePage(wizard->pcWizard->indexOf(dump ? wizard->tsOnlineDump : wizard->tsJournals));
    return wizard;
}

HARLOCK_GALLERY_PAGE("RestoreWizard", "archive-new-host", [] { return RestoreJournalKind(false); });
HARLOCK_GALLERY_PAGE("RestoreWizard", "online-dump-new-host", [] { return RestoreJournalKind(true); });


// The maintenance wizards on the gallery's host and database.
template <class W>
class TGalleryMaintenance : public W {
public:
    // The override keyword makes a wizard class without these virtual methods fail to compile
    // here, instead of quietly using the real lookups.
    TIFHost* HostOf(TMetaDatabase*) const override { return GalleryHost(); }
    QList<TMetaDatabase*> RegisteredDatabases() const override { return {GalleryDatabase()}; }
};

template <class W>
TGalleryMaintenance<W>* Maintenance(int page)
{
    // The concrete type is returned, so callers can reach the wizard's own controls without a
    // cast.
    auto* wizard = new TGalleryMaintenance<W>;
    wizard->AfterConstruction();
    wizard->SetDatabase(GalleryDatabase());
    wizard->SetActivePage(page);
    return wizard;
}

QWidget* ValidationOptions()
{
    // The boxes are ticked after the page is active, so activating it cannot reset them.
    auto* wizard = Maintenance<TfmDatabaseValidationService>(2);
    wizard->chShutdownBefore->setChecked(true);
    wizard->chValidateFull->setChecked(true);
    return wizard;
}

QWidget* StatisticsFinished()
{
    auto* wizard = Maintenance<TfmDatabaseStatisticsService>(3);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Asks font matching for a fixed pitch as well, because the report lines up its values with
    // runs of spaces.
    fixed.setFixedPitch(true);
    wizard->ProgressFrame->smmLog->setFont(fixed);
    TProgressFrame* frame = wizard->ProgressFrame;
    // The frame is started before any text is sent, and pmCompleted comes last. The opening and
    // closing lines are sent as pmStatusAndLog, the report itself as pmLog.
    frame->ProgressMessage(pmStart, 3, {});
    frame->ProgressMessage(pmStatusAndLog, 0, QStringLiteral("Statistics for \"Employee\" started"));
    for (const char* line : {
             "Database \"/var/lib/firebird/data/employee.fdb\"",
             "Database header page information:",
             "        Flags                   0",
             "        Generation              1843",
             "        Page size               8192",
             "        ODS version             13.0",
             "        Oldest transaction      1821",
             "        Next transaction        1830",
             "Analyzing database pages ...",
             "COUNTRY (128)",
             "    Primary pointer page: 226, Index root page: 227",
             "    Average record length: 25.79, total records: 14",
             "    Data pages: 1, data page slots: 1, average fill: 8%",
             "    Index RDB$PRIMARY1 (0)",
             "        Depth: 1, leaf buckets: 1, nodes: 14",
             "        Average data length: 6.50, total dup: 0, max dup: 0",
         })
        frame->ProgressMessage(pmLog, 0, QString::fromLatin1(line));
    frame->ProgressMessage(pmStatusAndLog, 0, QStringLiteral("Statistic collecting complete"));
    frame->ProgressMessage(pmStep, -1, {});
    frame->ProgressMessage(pmCompleted, 0, {});
    return wizard;
}

QWidget* StartStop(int page)
{
    auto* wizard = Maintenance<TfmDatabaseStartStop>(1);
    // The wizard opens at page 1, gets its operation and then moves to the requested page, so the
    // options page is reached with shutdown already chosen. For page 1 the second activation names
    // the page that is already open.
    wizard->SetOperation(TfmDatabaseStartStop::kShutdown);
    wizard->SetActivePage(page);
    return wizard;
}

QWidget* RebuildIndices(int page)
{
    auto* wizard = Maintenance<TfmIBRebuildIndexWizard>(page);
    wizard->rbRebuild->setChecked(true);
    // The names are put into the list by hand, as nothing here connects to a database.
    for (const char* name : {"CUSTNAMEX", "CUSTREGION", "RDB$FOREIGN23", "RDB$PRIMARY22", "MAXSALX", "MINSALX"})
        wizard->dlIndices->AddSourceItem(QString::fromLatin1(name), 5, 0);
    // Items are included by name after all six are added: two end up chosen and four stay in the
    // source list.
    wizard->dlIndices->IncludeItem(QStringLiteral("CUSTNAMEX"));
    wizard->dlIndices->IncludeItem(QStringLiteral("MAXSALX"));
    return wizard;
}

QWidget* Purge(int page)
{
    auto* wizard = Maintenance<TfmDatabasePurge>(page);
    // Changing the delete rules is switched on before a rule is picked, as the rule has a meaning
    // just with that option.
    wizard->frmOptions->SetChangeDeleteRules(true);
    wizard->frmOptions->SetDeleteRule(3);
    for (const char* name : {"COUNTRY", "CUSTOMER", "DEPARTMENT", "EMPLOYEE", "JOB", "SALES"})
        wizard->dlTables->AddSourceItem(QString::fromLatin1(name), 2, 0);
    // SALES is included before CUSTOMER, the same order in which the finished run below reports
    // the two tables.
    wizard->dlTables->IncludeItem(QStringLiteral("SALES"));
    wizard->dlTables->IncludeItem(QStringLiteral("CUSTOMER"));
    return wizard;
}

QWidget* PurgeFinished()
{
    // The cast names the exact type that Maintenance creates inside Purge; a different wizard
    // class here would make it invalid.
    auto* wizard = static_cast<TGalleryMaintenance<TfmDatabasePurge>*>(Purge(4));
    TProgressFrame* frame = wizard->ProgressFrame;
    // Five steps are announced and five lines follow, each with its own pmStep. A line added to
    // the list needs this number raised as well.
    frame->ProgressMessage(pmStart, 5, {});
    for (const char* line : {"Operation started!", "Complete data deletion for table SALES",
                             "Complete data deletion for table CUSTOMER", "Sweep complete", "Purge complete"}) {
        frame->ProgressMessage(pmStatusAndLog, 0, QString::fromLatin1(line));
        frame->ProgressMessage(pmStep, -1, {});
    }
    frame->ProgressMessage(pmCompleted, 0, {});
    return wizard;
}

HARLOCK_GALLERY_PAGE("PurgeWizard", "options", [] { return Purge(2); });
HARLOCK_GALLERY_PAGE("PurgeWizard", "tables", [] { return Purge(3); });
HARLOCK_GALLERY_PAGE("PurgeWizard", "finished-run", [] { return PurgeFinished(); });
HARLOCK_GALLERY_PAGE("RebuildIndexWizard", "options", [] { return RebuildIndices(2); });
HARLOCK_GALLERY_PAGE("RebuildIndexWizard", "indices", [] { return RebuildIndices(3); });
HARLOCK_GALLERY_PAGE("ValidationWizard", "options", [] { return ValidationOptions(); });
// Opened directly at page 3 with the options left as the wizard sets them, unlike the page above.
HARLOCK_GALLERY_PAGE("ValidationWizard", "finish", [] { return Maintenance<TfmDatabaseValidationService>(3); });
HARLOCK_GALLERY_PAGE("StatisticsWizard", "options", [] { return Maintenance<TfmDatabaseStatisticsService>(2); });
HARLOCK_GALLERY_PAGE("StatisticsWizard", "finished-run", [] { return StatisticsFinished(); });
HARLOCK_GALLERY_PAGE("StartStopWizard", "operation", [] { return StartStop(1); });
HARLOCK_GALLERY_PAGE("StartStopWizard", "options", [] { return StartStop(2); });
HARLOCK_GALLERY_PAGE("SaveTemplateDlg", "name-and-comment", [] {
    auto* form = CreateForm<TfmSaveTemplateDlg>();
    form->edFileName->setText(QStringLiteral("/home/user/Documents/nightly-backup.bmt"));
    // Two lines of text, so the page shows the comment box with a line break.
    form->mmComment->setPlainText(QStringLiteral("Nightly backup of the employee database\nwithout garbage collection"));
    return form;
});

} // namespace
} // namespace harlock
