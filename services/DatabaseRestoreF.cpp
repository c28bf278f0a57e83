/*
 * Collects, on the pages of a wizard, what a restore needs and runs it in a worker thread for four
 * kinds of restore: full backup, incremental backup, journal archive and online dump. The checked
 * restore type decides which pages show, and through IntoNewDatabase, TargetDatabase, TargetHost
 * and TargetFileName it decides what the rest of the code takes as the target. Changes in the
 * controls run through TargetChanged and HostChanged, which set enabled states, the utility folder
 * and the Next button. CreateThread hands the thread its own copies of database and host, and
 * FillService then moves the wizard's values into the matching service. After a run without errors
 * ProcessFinished can register the new database, and its host if that is new. Templates save and
 * load the same controls, passwords left out.
 */
#include "services/DatabaseRestoreF.h"

#include "services/IncrementalRestorePage.h"
#include "servers/ConnectSSHFm.h"
#include "servers/HostTunnel.h"
#include "servers/IBConnectFm.h"
#include "services/ServiceTemplates.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/IniFiles.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/services/IFBackupServices.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/TolvServerIdent.h"
#include "shell/GlobalDm.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/controls/cxDvsEdit.h"
#include "shell/wizards/dnWInfoPanel.h"
#include "widgets/core/Controls.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDynamicPropertyChangeEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>

namespace harlock {

// Packs the option choice into the bit set that SetOptions takes. Bits 1, 2, 4, 8 and 64 are
// independent of each other, while 16 and 32 exclude each other, so the result is never 0.
// Deactivated indexes and all space used, without replacing, give 1 + 64 + 32 = 97; replacing and
// nothing else gives 16.
uint32_t RestoreOptionBits(const TRestoreOptionChoice& c)
{
    uint32_t bits = 0;
    if (c.DeactivateIndexes)
        bits |= 1;
    if (c.NoShadow)
        bits |= 2;
    if (c.NoValidity)
        bits |= 4;
    // One table at a time is what "Commit after each table" asks for.
    if (c.CommitAfterTable)
        bits |= 8;
    if (c.UseAllSpace)
        bits |= 64;
    // Exactly one of the two bits is set, whatever else is chosen. FillService sets Replace for an
    // existing target before it calls this, so such a target always arrives here as 16.
    bits |= c.Replace ? 16 : 32;
    return bits;
}

// Gives the caption by which hosts are listed and found again. An empty port, 3050 and gds_db in
// any letter case count as the default and are dropped: "srv" with " 3050 " gives "srv", "srv"
// with "3051" gives "srv:3051". With an empty host it serves RegisteredTwin as a normal form of
// the port alone, where the default becomes an empty text and 3051 becomes ":3051".
QString TemplateHostCaption(const QString& host, const QString& port)
{
    const QString p = port.trimmed();
    if (p.isEmpty() || p == QLatin1String("3050") || p.compare(QLatin1String("gds_db"), Qt::CaseInsensitive) == 0)
        return host;
    return host + QLatin1Char(':') + p;
}

// ---------------------------------------------------------------------------------------
// Thread

TDatabaseRestoreThread::TDatabaseRestoreThread(TfmDatabaseRestore* wizard, TProgressFrame* frame)
    : TServiceThread(wizard, frame)
{
}

TDatabaseRestoreThread::~TDatabaseRestoreThread() = default;

// Picks the service class by the flags that CreateThread sets right after construction; they must
// be set before this runs. FillService casts Service statically by the same flags, so the order of
// the tests must stay the same in both: a class created here under one condition and cast there
// under another would be undefined behaviour.
TCoreService* TDatabaseRestoreThread::CreateService()
{
    if (Archive || Dump)
        return new TIBIncrementalRestoreService;
    if (Incremental)
        return new TFBIncrementalRestoreService;
    return new TIFRestoreService;
}

// Copies the wizard's choices into the service that CreateService made, one branch for each
// service class. It reads the controls directly, so the values are those at the time of the call.
// A missing target is reported by an exception, and Filled is set as the last step of a branch, so
// a branch that throws doesn't mark the service as filled.
void TDatabaseRestoreThread::FillService()
{
    auto* w = static_cast<TfmDatabaseRestore*>(Wizard);
    if (Archive || Dump) {
        // The files go to the utility as separate arguments, unquoted.
        auto* restore = static_cast<TIBIncrementalRestoreService*>(Service);
        // An archive and a dump share one service class and are told apart by Mode: 1 for the
        // archive, 0 for the dump. Login and password come from the page of the chosen type, not
        // from the database copy.
        if (Archive) {
            restore->Mode = 1;
            // Into an existing database the file name comes from the copy that CreateThread took.
            // Into a new one the name typed on the page is enough, so DatabaseCopy isn't asked
            // for.
            if (w->rbArchiveExistingDB->isChecked()) {
                if (!DatabaseCopy)
                    throw Exception(LocalizeString(QStringLiteral("sDatabaseInvalid"),
                                                   QStringLiteral("Cannot connect to the database. Database file is invalid.")));
                restore->TargetDatabase = QString::fromUtf8(DatabaseCopy->GetName());
            } else {
                restore->TargetDatabase = w->feNewDBFilename->text().trimmed();
            }
            restore->SourceFile = w->feSourceFile->text().trimmed();
            restore->UserName = w->edArchiveUserName->text();
            restore->Password = w->edArchivePass->text();
            // This is the folder HostChanged accepted for the target host, and it is empty when
            // the host isn't local or has no utilities. The dump branch uses the folder typed on
            // its own page instead.
            restore->SetBinDirectory(w->BinDirectory);
            // An empty text stands for no time limit. The format is fixed, not taken from the
            // locale, so 1 May 2024, half past two in the afternoon, becomes "2024-05-01 14:30:00"
            // on any computer.
            restore->Until = w->chUseUntil->isChecked()
                                 ? w->deUntil->dateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                 : QString();
        } else {
            restore->Mode = 0;
            restore->SourceFile = w->feDumpFileName->text().trimmed();
            restore->UserName = w->edDumpUserName->text();
            restore->Password = w->edDumpPass->text();
            restore->SetBinDirectory(w->deDumpBinDirectory->text().trimmed());
            // An empty RenameTo leaves the result under its own name. The name typed in
            // feDumpNewFileName stays in the field when the box is cleared, so the box is what has
            // to be asked.
            restore->RenameTo =
                w->chDumpRenameResultFile->isChecked() ? w->feDumpNewFileName->text().trimmed() : QString();
        }
        restore->UseLocalUtility = true;
        Filled = true;
        return;
    }
    if (Incremental) {
        auto* restore = static_cast<TFBIncrementalRestoreService*>(Service);
        // The folder with the utilities is taken from the host itself, so this branch can't go on
        // without one. The host is the one selected on the backup history page.
        TIFHost* host = w->TargetHost();
        if (!host)
            throw Exception(LocalizeString(QStringLiteral("sNoHostSelected"), QStringLiteral("No host is selected.")));
        if (!DatabaseCopy)
            throw Exception(LocalizeString(QStringLiteral("sDatabaseInvalid"),
                                           QStringLiteral("Cannot connect to the database. Database file is invalid.")));
        restore->DatabasePath = w->TargetFileName();
        restore->BackupFiles = w->tsBackupHistory->Levels(true);
        // These credentials come from the copy, not from the edit fields, because the copy also
        // holds what was entered in the login dialog of CreateThread.
        restore->UserName = QString::fromUtf8(DatabaseCopy->GetLogin());
        restore->Password = QString::fromUtf8(DatabaseCopy->GetPassword());
        restore->SetBinDirectory(host->BinDirectory);
        Filled = true;
        return;
    }
    auto* restore = static_cast<TIFRestoreService*>(Service);
    // The copy is missing when no host was available to build a registration from, or when the
    // login dialog was cancelled. The run then ends here, before the service has been given
    // anything.
    if (!DatabaseCopy)
        throw Exception(LocalizeString(QStringLiteral("sDatabaseInvalid"),
                                       QStringLiteral("Cannot connect to the database. Database file is invalid.")));
    // Both states are tested because TargetChanged disables this box for a new database without
    // clearing its tick. A tick left from an earlier choice of an existing database must not shut
    // anything down. The same holds for chBringOnlineAfter below.
    if (w->chShutdownBefore->isEnabled() && w->chShutdownBefore->isChecked()) {
        restore->ShutdownBefore = true;
        restore->ShutdownMode = TShutdownMode(w->ShutdownModeIndex());
        restore->ShutdownWait = w->edShWait->value();
    }
    restore->BringOnlineAfter = w->chBringOnlineAfter->isEnabled() && w->chBringOnlineAfter->isChecked();
    // Local execution is possible only while HostChanged keeps rbUseLocal enabled. Otherwise the
    // folder is passed as an empty text and the restore goes through the service.
    const bool local = w->rbUseLocal->isEnabled() && w->rbUseLocal->isChecked();
    restore->SetBinDirectory(local ? w->BinDirectory : QString());
    restore->SetParams({QStringLiteral("user_name=") + QString::fromUtf8(DatabaseCopy->GetLogin()),
                        QStringLiteral("password=") + QString::fromUtf8(DatabaseCopy->GetPassword())});
    restore->SetBackupFile({w->edSourceName->text().trimmed()});
    restore->SetDatabaseName({QString::fromUtf8(DatabaseCopy->GetName())});
    TRestoreOptionChoice choice = w->OptionChoice();
    // For an existing database OptionChoice reports no replacement, as the box is disabled then,
    // so it is added here. With no option ticked an existing target gives 16 and a new one 32.
    choice.Replace = choice.Replace || !w->IntoNewDatabase();
    restore->SetOptions(RestoreOptionBits(choice));
    restore->SetPageSize(w->PageSize());
    restore->UseLocalUtility = local;
    TIFHost* host = w->TargetHost();
    // Matters for local execution only: the utility then goes through the service manager if
    // "Server" is chosen, or in either mode if the target host is a local server. Without local
    // execution the flag is false.
    restore->UseServiceManager = local && (w->rbServer->isChecked() || (host && host->IsLocalServer()));
    Filled = true;
}

// Runs the common binding first and then puts the tunnel of the host copy into a full restore. The
// other cases return early: a service that isn't a TIFRestoreService, no host copy, or a host
// whose tunnel isn't in use.
void TDatabaseRestoreThread::BindDatabase()
{
    TServiceThread::BindDatabase();
    // The host's tunnel carries the job; the folder of the utilities stays the wizard's.
    auto* restore = dynamic_cast<TIFRestoreService*>(Service);
    if (!restore || !HostCopy || !HostCopy->GetTunnelInUse())
        return;
    // The folder is read before AssignTunnelSettings and set again after it, so the value chosen
    // for this run holds whatever that call does with the host's own folder.
    const QString bin = restore->BinDirectory();
    restore->AssignTunnelSettings(HostCopy.get());
    restore->SetBinDirectory(bin);
}

// ---------------------------------------------------------------------------------------
// Wizard

namespace {

// A full copy of a host: its stored properties, name, passwords and utility folder.
void CopyHost(TIFHost* to, const TIFHost* from)
{
    // Walks the properties of the source's class and writes them into the target by the same
    // QMetaProperty, so both objects must be of the same class. Read-only properties and those not
    // marked as stored are skipped. The thread and the registration work on such copies, so later
    // edits in the wizard don't reach them.
    const QMetaObject* meta = from->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.isReadable() && property.isWritable() && property.isStored())
            property.write(to, property.read(from));
    }
    // These are copied by name in addition to the loop, so they arrive whether or not the class
    // declares them as stored properties. Leaving out the passwords would make the copy unable to
    // log in.
    to->SetName(from->GetName());
    to->SetPort(from->GetPort());
    to->SetLogin(from->GetLogin());
    to->SetPassword(from->GetPassword());
    to->SetSSHPassword(from->GetSSHPassword());
    to->BinDirectory = from->BinDirectory;
}

// The host lists are filled with this caption and ReadTemplateKeys builds the same one from the
// keys Host and Port to find an entry. A change of the format has to happen in
// TemplateHostCaption, where both sides get it.
QString HostCaption(TIFHost* host)
{
    return TemplateHostCaption(QString::fromUtf8(host->GetName()), QString::fromUtf8(host->GetPort()));
}

} // namespace

// Builds the controls and connects them at the end, so that the handlers find the controls they
// read. The lists of hosts and databases stay empty here; AfterConstruction fills them.
TfmDatabaseRestore::TfmDatabaseRestore(QWidget* parent) : TfmIBServiceWizard(parent)
{
    SetWizardNames("fmDatabaseRestore", QStringLiteral("Restore Database"),
                   QStringLiteral("Restore Database"), QString(), QStringLiteral("rmt"));
    laWelcome->setText(QStringLiteral("Welcome to the Database Restore Wizard!\nThis wizard allows you to "
                                      "restore the specified database."));
    laWill->setText(QStringLiteral("Click \"Run\" to restore the specified database."));
    SetPageComments(1, {QStringLiteral("Specify the database to restore"),
                        QStringLiteral("Specify the database restore options"),
                        QStringLiteral("Click \"Run\" to begin restore")});

    // The framework's database list is not used: the target is chosen below.
    QWidget* first = Page(1);
    auto* firstLayout = static_cast<QVBoxLayout*>(first->layout());
    cbDatabase->hide();
    // The caption of the hidden list is taken to be the first item of the page's layout. The test
    // guards against an empty layout and against an item that holds no widget.
    if (QLayoutItem* label = firstLayout->itemAt(0); label && label->widget())
        label->widget()->hide();

    rgRestoreType = Named("rgRestoreType", new QGroupBox(QStringLiteral(" Restore type "), first));
    auto* types = new QGridLayout(rgRestoreType);
    rgRestoreType->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    rbRestoreFull = NewNamedRadio(rgRestoreType, "rbRestoreFull", "Restore from full backup");
    rbIncremental = NewNamedRadio(rgRestoreType, "rbIncremental", "Restore from incremental backup (Firebird only)");
    rbArchiveBackup = NewNamedRadio(rgRestoreType, "rbArchiveBackup", "Restore from Journal Archive (Interbase only)");
    rbOnlineDump = NewNamedRadio(rgRestoreType, "rbOnlineDump", "Restore Online Dump (Interbase only)");
    rbRestoreFull->setChecked(true);
    // These types start disabled. FillHistoryHosts and FillJournalLists enable them when a
    // registered host on this computer can run them, and go back to the full restore if a chosen
    // type loses its last host.
    for (QRadioButton* other : {rbIncremental, rbArchiveBackup, rbOnlineDump})
        other->setEnabled(false);
    auto* typeGroup = new QButtonGroup(rgRestoreType);
    for (QRadioButton* radio : {rbRestoreFull, rbIncremental, rbArchiveBackup, rbOnlineDump})
        typeGroup->addButton(radio);
    types->addWidget(rbRestoreFull, 0, 0);
    types->addWidget(rbIncremental, 0, 1);
    types->addWidget(rbArchiveBackup, 1, 0);
    types->addWidget(rbOnlineDump, 1, 1);

    auto* source = new QWidget(first);
    auto* form = Unpadded(new QFormLayout(source));
    edSourceName = new TcxFilenameEdit(source, QStringLiteral("edSourceName"));
    edSourceName->SetKind(dkOpen);
    edSourceName->SetTitle(QStringLiteral("Browse"));
    edSourceName->SetDefaultExt(QStringLiteral("gbk"));
    edSourceName->SetFilter(QStringLiteral("IB/FB Backup Files (*.gbk;*.ibk;*.fbk)|*.gbk;*.ibk;*.fbk|IB/FB Archived "
                                           "Backup Files (*.zgbk;*.zibk;*.zfbk)|*.zgbk;*.zibk;*.zfbk|All Files (*.*)|*.*"));
    form->addRow(QStringLiteral("Source file"), edSourceName);

    auto* gbRestoreInto = new QGroupBox(QStringLiteral(" Restore into "), first);
    auto* into = new QFormLayout(gbRestoreInto);
    rbNewDatabase = NewNamedRadio(gbRestoreInto, "rbNewDatabase", "New database (into database file)");
    rbExistingDatabase = NewNamedRadio(gbRestoreInto, "rbExistingDatabase", "Existing database (into database)");
    rbNewDatabase->setChecked(true);
    cbDatabase2 = Named("cbDatabase2", new QComboBox(gbRestoreInto));
    cbDatabase2->setEnabled(false);
    edFileName = new TcxFilenameEdit(gbRestoreInto, QStringLiteral("edFileName"));
    edFileName->SetKind(dkSave);
    edFileName->SetTitle(QStringLiteral("Browse"));
    edFileName->SetFilter(QStringLiteral("InterBase Database files (*.gdb)|*.gdb|InterBase Database files (*.ib)|*.ib|"
                                         "Firebird Database files (*.fdb)|*.fdb|All Files (*.*)|*.*"));
    rbHostExists = NewNamedRadio(gbRestoreInto, "rbHostExists", "Existing host");
    rbHostNew = NewNamedRadio(gbRestoreInto, "rbHostNew", "New host");
    // Two choices in one box: each pair excludes only its own.
    auto* intoGroup = new QButtonGroup(gbRestoreInto);
    intoGroup->addButton(rbNewDatabase);
    intoGroup->addButton(rbExistingDatabase);
    auto* hostGroup = new QButtonGroup(gbRestoreInto);
    hostGroup->addButton(rbHostExists);
    hostGroup->addButton(rbHostNew);
    rbHostExists->setChecked(true);
    cbHost = Named("cbHost", new QComboBox(gbRestoreInto));
    into->addRow(rbNewDatabase);
    into->addRow(QStringLiteral("&File name"), edFileName);
    auto* hosts = new QHBoxLayout;
    hosts->addWidget(rbHostExists);
    hosts->addWidget(cbHost, 1);
    hosts->addWidget(rbHostNew);
    into->addRow(hosts);
    into->addRow(rbExistingDatabase, cbDatabase2);

    gbLoginAs = new QGroupBox(QStringLiteral(" Login as "), first);
    auto* login = new QFormLayout(gbLoginAs);
    edUserName = Named("edUserName", new QLineEdit(gbLoginAs));
    edPassword = Named("edPassword", new QLineEdit(gbLoginAs));
    edPassword->setEchoMode(QLineEdit::Password);
    login->addRow(QStringLiteral("User name"), edUserName);
    login->addRow(QStringLiteral("Password"), edPassword);

    firstLayout->insertWidget(2, rgRestoreType);
    firstLayout->insertWidget(3, source);
    firstLayout->insertWidget(4, gbRestoreInto);
    firstLayout->insertWidget(5, gbLoginAs);
    // RestoreTypeChanged shows these for a full restore and hides them for the other types, whose
    // source and target are asked for on pages of their own. A control added to the first page for
    // the full restore alone belongs in this list too.
    FFullRestoreControls = {source, gbRestoreInto, gbLoginAs, pcPrefs};
    // Takes the room of the hidden controls only (the others carry the stretch).
    firstLayout->addStretch(0);

    auto* prefs = static_cast<QVBoxLayout*>(tsPrefs->layout());
    auto* gbRestoreMode = new QGroupBox(QStringLiteral(" Restore mode "), tsPrefs);
    auto* modes = new QHBoxLayout(gbRestoreMode);
    rbLocal = NewNamedRadio(gbRestoreMode, "rbLocal", "Local");
    rbServer = NewNamedRadio(gbRestoreMode, "rbServer", "Server");
    rbServer->setChecked(true);
    // Local mode needs local execution, so the choice is opened by the toggled handler of
    // rbUseLocal at the end of the constructor and starts closed.
    rbLocal->setEnabled(false);
    modes->addWidget(rbLocal);
    modes->addWidget(rbServer);
    auto* row = new QHBoxLayout;
    row->addWidget(gbExecutionMode, 1);
    row->addWidget(gbRestoreMode, 1);
    prefs->insertLayout(2, row);
    // Hidden because rbLocal and rbServer take its place: FillService derives UseServiceManager
    // from them and from the host. Its state is still read from and written to templates.
    chUseServiceManager->hide();

    auto* gbGeneral = new QGroupBox(QStringLiteral(" General "), tsOption);
    auto* general = new QGridLayout(gbGeneral);
    chDeactivateIndexes = NewNamedCheck(gbGeneral, "chDeactivateIndexes", "Deactivate indexes");
    chNoShadow = NewNamedCheck(gbGeneral, "chNoShadow", "Don't recreate shadow files");
    chNoValidity = NewNamedCheck(gbGeneral, "chNoValidity", "Don't enforce validity conditions");
    chCommitAfterTable = NewNamedCheck(gbGeneral, "chCommitAfterTable", "Commit after each table");
    chReplaceExisting = NewNamedCheck(gbGeneral, "chReplaceExisting", "Replace existing database");
    chUseAllSpace = NewNamedCheck(gbGeneral, "chUseAllSpace", "Use all space");
    cbPageSize = Named("cbPageSize", new QComboBox(gbGeneral));
    // Empty at first: the restored database keeps the backup's page size unless one is chosen.
    cbPageSize->addItems({QString(), QStringLiteral("1024"), QStringLiteral("2048"), QStringLiteral("4096"),
                          QStringLiteral("8192"), QStringLiteral("16384")});
    // The list can be typed into, so its text may be anything; PageSize turns what isn't a
    // positive number into 0.
    cbPageSize->setEditable(true);
    int r = 0;
    for (QCheckBox* box : {chDeactivateIndexes, chNoShadow, chNoValidity})
        general->addWidget(box, r++, 0);
    r = 0;
    for (QCheckBox* box : {chCommitAfterTable, chReplaceExisting, chUseAllSpace})
        general->addWidget(box, r++, 1);
    // Both loops run over three boxes and leave r at 3, so the page size goes into row 3, under
    // both columns. A box added to the first loop only would land in that row as well, because r
    // restarts at 0 for the second.
    general->addWidget(new QLabel(QStringLiteral("Page size:"), gbGeneral), r, 0);
    general->addWidget(cbPageSize, r, 1);
    static_cast<QVBoxLayout*>(tsOption->layout())->insertWidget(0, gbGeneral);

    chRegister = NewNamedCheck(tsFinish, "chRegister", "Register the database after restoring");
    chRegister->setChecked(true);
    tsFinish->layout()->addWidget(chRegister);

    CreateHostPages();

    CreateJournalsPage();
    CreateOnlineDumpPage();
    // Watching one radio of a pair is enough, since toggled is sent both when it is checked and
    // when its partner takes the check away.
    connect(rbArchiveNewDB, &QRadioButton::toggled, this, [this] { ArchiveTargetChanged(); });
    connect(cbArchiveExistingHost, &QComboBox::currentIndexChanged, this, [this] { HostChanged(); });
    connect(cbArchiveExistingDB, &QComboBox::currentIndexChanged, this, [this] { UpdateButtons(); });
    connect(chUseUntil, &QCheckBox::toggled, deUntil, &QWidget::setEnabled);
    for (QCheckBox* box : {chDumpRenameResultFile, chDumpRegisterOnHost})
        connect(box, &QCheckBox::toggled, this, [this] { DumpChoicesChanged(); });
    // Only the Next button depends on this list. A dump runs with the folder typed on its own
    // page, so a change of host here doesn't call for a new look at the utilities.
    connect(cbDumpExistingHost, &QComboBox::currentIndexChanged, this, [this] { UpdateButtons(); });
    connect(rbArchiveNewHost, &QRadioButton::toggled, this, [this] { ArchiveTargetChanged(); });
    connect(rbDumpNewHost, &QRadioButton::toggled, this, [this] { DumpChoicesChanged(); });
    for (QLineEdit* edit : std::initializer_list<QLineEdit*>{feSourceFile, edArchiveUserName, edArchivePass,
                                                              feNewDBFilename, feDumpFileName, edDumpUserName,
                                                              edDumpPass, deDumpBinDirectory, feDumpNewFileName})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    // rbRestoreFull isn't connected: going to or from the full restore always toggles one of the
    // other three. Going from one of the three to another calls the handler twice, which gives the
    // same result because it works out the whole state from the radios.
    connect(rbArchiveBackup, &QRadioButton::toggled, this, [this] { RestoreTypeChanged(); });
    connect(rbOnlineDump, &QRadioButton::toggled, this, [this] { RestoreTypeChanged(); });
    // Sets the first enabled states of the dump page. It goes on into TargetChanged and
    // HostChanged, which touch controls of the first, preference, option and finish pages, so it
    // has to come after all of those are built.
    DumpChoicesChanged();

    tsBackupHistory = new TIncrementalRestorePage;
    InsertPage(tsBackupHistory, QStringLiteral("Specify the database to restore"));
    SetTabVisible(pcWizard->indexOf(tsBackupHistory), false);
    // The history page doesn't know the registrations. It asks the wizard for the databases it may
    // offer through this callback and reports its own changes through OnChanged, so that the Next
    // button follows.
    tsBackupHistory->SourceCandidates = [this] { return HistorySources(); };
    tsBackupHistory->OnChanged = [this] { UpdateButtons(); };
    connect(tsBackupHistory->cbHistoryHosts, &QComboBox::currentIndexChanged, this, [this] { HostChanged(); });
    connect(rbIncremental, &QRadioButton::toggled, this, [this] { RestoreTypeChanged(); });
    SetWizardPicture(QStringLiteral("document-revert"));

    connect(rbNewDatabase, &QRadioButton::toggled, this, [this] { TargetChanged(); });
    connect(cbDatabase2, &QComboBox::currentIndexChanged, this, [this] { TargetChanged(); });
    connect(cbHost, &QComboBox::currentIndexChanged, this, [this] { HostChanged(); });
    connect(rbHostNew, &QRadioButton::toggled, this, [this] { TargetChanged(); });
    // Keeps "Local" from staying checked while it is disabled: when local execution is switched
    // off, by the user or by HostChanged, the mode moves to "Server".
    connect(rbUseLocal, &QRadioButton::toggled, this, [this](bool on) {
        rbLocal->setEnabled(on);
        if (!on)
            rbServer->setChecked(true);
    });
    for (QLineEdit* edit : {static_cast<QLineEdit*>(edSourceName), static_cast<QLineEdit*>(edFileName)})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
}

// The host and tunneling pages of a restore onto a host that is not registered.
void TfmDatabaseRestore::CreateHostPages()
{
    // One host object without a collection serves the wizard for its whole life. TargetHost hands
    // it out as a plain pointer, FillNewHost refreshes it from the pages, and ProcessFinished
    // registers a copy of it, so the wizard keeps owning this one.
    FNewHost.reset(CreateMetaObject<TIFHost>(nullptr));
    tsHost = new QWidget;
    tsHost->setObjectName(QStringLiteral("tsHost"));
    auto* hostPage = new QVBoxLayout(tsHost);
    frmConnect = new TIFConnectFrame(tsHost);
    hostPage->addWidget(frmConnect);
    auto* binRow = new QFormLayout;
    deBinDirectory = new TcxDirectoryEdit(tsHost, QStringLiteral("deBinDirectory"));
    deBinDirectory->SetTitle(QStringLiteral("Browse"));
    binRow->addRow(QStringLiteral("Path to database utilities"), deBinDirectory);
    hostPage->addLayout(binRow);
    hostPage->addStretch(1);
    tsTunneling = new QWidget;
    tsTunneling->setObjectName(QStringLiteral("tsTunneling"));
    auto* tunnelPage = new QVBoxLayout(tsTunneling);
    cbUseTunneling = NewNamedCheck(tsTunneling, "cbUseTunneling", "Use Secure Shell (SSH) tunneling");
    frmConnectSSH = new TConnectSSHFrame(tsTunneling);
    tunnelPage->addWidget(cbUseTunneling);
    tunnelPage->addWidget(frmConnectSSH);
    tunnelPage->addStretch(1);
    frmConnect->SSHFrame = frmConnectSSH;
    // The defaults come first and the protocol after them, so that TCP is what stays selected.
    frmConnect->SetDefaults();
    // A host that is not registered is reached over the network.
    frmConnect->SetProtocol(TCP);
    frmConnectSSH->InitDefaults();
    // The identified server's utilities become the host's.
    frmConnect->OnServerVersionChange = [this](const QString&, int, double) {
        if (!frmConnect->BinDirectory.isEmpty())
            deBinDirectory->setText(frmConnect->BinDirectory);
    };
    connect(cbUseTunneling, &QCheckBox::toggled, this, [this] { UpdateTunnelControls(); });
    InsertPage(tsHost, QStringLiteral("Specify host options"));
    InsertPage(tsTunneling, QStringLiteral("Specify tunneling options"));
    // Both pages stay hidden until aNextExecute finds that a new host is wanted. InsertPage sets
    // their place among the tabs, but the order in which the user walks them comes from PageOrder.
    SetTabVisible(pcWizard->indexOf(tsHost), false);
    SetTabVisible(pcWizard->indexOf(tsTunneling), false);
    UpdateTunnelControls();
}

// The journal archive page.
void TfmDatabaseRestore::CreateJournalsPage()
{
    // Builds the page and leaves the behaviour to the constructor, which makes the connections
    // afterwards. No handler runs during the building, so the first enabled states are set by hand
    // and must agree with what ArchiveTargetChanged would set for a new database.
    tsJournals = new QWidget;
    tsJournals->setObjectName(QStringLiteral("tsJournals"));
    {
        auto* page = new QVBoxLayout(tsJournals);
        auto* top = new QFormLayout;
        feSourceFile = new TcxFilenameEdit(tsJournals, QStringLiteral("feSourceFile"));
        feSourceFile->SetKind(dkOpen);
        feSourceFile->SetTitle(QStringLiteral("Browse"));
        feSourceFile->SetDefaultExt(QStringLiteral("*.DATABASE"));
        feSourceFile->SetFilter(QStringLiteral("Database archives (*.DATABASE)|*.DATABASE|All files (*.*)|*.*"));
        top->addRow(QStringLiteral("Database archive file name"), feSourceFile);
        page->addLayout(top);
        auto* login = new QGroupBox(QStringLiteral(" Login information "), tsJournals);
        auto* loginForm = new QFormLayout(login);
        edArchiveUserName = Named("edArchiveUserName", new QLineEdit(login));
        edArchivePass = Named("edArchivePass", new QLineEdit(login));
        edArchivePass->setEchoMode(QLineEdit::Password);
        loginForm->addRow(QStringLiteral("User name"), edArchiveUserName);
        loginForm->addRow(QStringLiteral("Password"), edArchivePass);
        page->addWidget(login);
        auto* into = new QGroupBox(QStringLiteral(" Restore into "), tsJournals);
        auto* intoForm = new QFormLayout(into);
        rbArchiveNewDB = NewNamedRadio(into, "rbArchiveNewDB", "New database (into database file)");
        rbArchiveExistingDB = NewNamedRadio(into, "rbArchiveExistingDB", "Existing database (into database)");
        rbArchiveNewDB->setChecked(true);
        cbArchiveExistingDB = Named("cbArchiveExistingDB", new QComboBox(into));
        cbArchiveExistingDB->setEnabled(false);
        feNewDBFilename = new TcxFilenameEdit(into, QStringLiteral("feNewDBFilename"));
        feNewDBFilename->SetKind(dkSave);
        feNewDBFilename->SetTitle(QStringLiteral("Browse"));
        feNewDBFilename->SetDefaultExt(QStringLiteral("gbk"));
        feNewDBFilename->SetFilter(QStringLiteral("InterBase Database files (*.gdb, *.ib)|*.gdb;*.ib|All Files (*.*)|*.*"));
        auto* targetGroup = new QButtonGroup(into);
        targetGroup->addButton(rbArchiveNewDB);
        targetGroup->addButton(rbArchiveExistingDB);
        auto* hostBox =
            Named("gbArchiveRestoreHost", new QGroupBox(QStringLiteral(" Host "), into));
        auto* hostForm = new QFormLayout(hostBox);
        rbArchiveExistingHost = NewNamedRadio(hostBox, "rbArchiveExistingHost", "Existing host");
        rbArchiveNewHost = NewNamedRadio(hostBox, "rbArchiveNewHost", "New host");
        rbArchiveExistingHost->setChecked(true);
        // The host pair sits in a box of its own and has its own group, so choosing a host doesn't
        // clear the choice between new and existing database.
        auto* hostGroup = new QButtonGroup(hostBox);
        hostGroup->addButton(rbArchiveExistingHost);
        hostGroup->addButton(rbArchiveNewHost);
        cbArchiveExistingHost = Named("cbArchiveExistingHost", new QComboBox(hostBox));
        hostForm->addRow(rbArchiveExistingHost, cbArchiveExistingHost);
        hostForm->addRow(rbArchiveNewHost);
        intoForm->addRow(rbArchiveNewDB);
        intoForm->addRow(QStringLiteral("&File name"), feNewDBFilename);
        intoForm->addRow(hostBox);
        intoForm->addRow(rbArchiveExistingDB, cbArchiveExistingDB);
        page->addWidget(into);
        auto* until = new QHBoxLayout;
        chUseUntil = NewNamedCheck(tsJournals, "chUseUntil", "Use until option");
        deUntil = Named("deUntil", new QDateTimeEdit(tsJournals));
        deUntil->setCalendarPopup(true);
        // Only a starting value for the editor. The time counts for nothing until chUseUntil is
        // ticked, which also enables the field.
        deUntil->setDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        deUntil->setEnabled(false);
        until->addWidget(chUseUntil);
        until->addWidget(deUntil, 1);
        page->addLayout(until);
        page->addStretch(1);
    }
    InsertPage(tsJournals, QStringLiteral("Specify the database to restore"));
    SetTabVisible(pcWizard->indexOf(tsJournals), false);
}

// The online dump page.
void TfmDatabaseRestore::CreateOnlineDumpPage()
{
    // Builds the page with its controls in their plain state. Which of them are enabled depends on
    // the rename and register boxes and is worked out by DumpChoicesChanged, which the constructor
    // calls once after this.
    tsOnlineDump = new QWidget;
    tsOnlineDump->setObjectName(QStringLiteral("tsOnlineDump"));
    {
        auto* page = new QVBoxLayout(tsOnlineDump);
        auto* top = new QFormLayout;
        feDumpFileName = new TcxFilenameEdit(tsOnlineDump, QStringLiteral("feDumpFileName"));
        feDumpFileName->SetKind(dkOpen);
        feDumpFileName->SetTitle(QStringLiteral("Browse"));
        feDumpFileName->SetDefaultExt(QStringLiteral("*.gbk"));
        feDumpFileName->SetFilter(
            QStringLiteral("Interbase backup files (*.gbk, *.gdmp, *.ibk)|*.gbk;*.gdmp;*.ibk"));
        top->addRow(QStringLiteral("Online Dump source file"), feDumpFileName);
        page->addLayout(top);
        auto* login = new QGroupBox(QStringLiteral(" Login information "), tsOnlineDump);
        auto* loginForm = new QFormLayout(login);
        edDumpUserName = Named("edDumpUserName", new QLineEdit(login));
        edDumpPass = Named("edDumpPass", new QLineEdit(login));
        edDumpPass->setEchoMode(QLineEdit::Password);
        loginForm->addRow(QStringLiteral("User name"), edDumpUserName);
        loginForm->addRow(QStringLiteral("Password"), edDumpPass);
        page->addWidget(login);
        auto* rest = new QFormLayout;
        deDumpBinDirectory = new TcxDirectoryEdit(tsOnlineDump, QStringLiteral("deDumpBinDirectory"));
        deDumpBinDirectory->SetTitle(QStringLiteral("Browse"));
        rest->addRow(QStringLiteral("Path to database utilities"), deDumpBinDirectory);
        chDumpRenameResultFile = NewNamedCheck(tsOnlineDump, "chDumpRenameResultFile", "Rename result database file");
        feDumpNewFileName = new TcxFilenameEdit(tsOnlineDump, QStringLiteral("feDumpNewFileName"));
        feDumpNewFileName->SetKind(dkSave);
        feDumpNewFileName->SetTitle(QStringLiteral("Browse"));
        feDumpNewFileName->SetDefaultExt(QStringLiteral("*.ib"));
        feDumpNewFileName->SetFilter(QStringLiteral("Interbase databases (*.gdb, *.ib)|*.gdb;*.ib"));
        rest->addRow(chDumpRenameResultFile);
        rest->addRow(QStringLiteral("New database file name"), feDumpNewFileName);
        chDumpRegisterOnHost = NewNamedCheck(tsOnlineDump, "chDumpRegisterOnHost", "Register after restore");
        // This host says where the restored database gets registered. The restore itself doesn't
        // need it, which is why the box opens only when renaming and registering are both ticked.
        auto* hostBox = Named("gbDumpHost", new QGroupBox(QStringLiteral(" Host "), tsOnlineDump));
        auto* hostForm = new QFormLayout(hostBox);
        rbDumpRegisterOnExistingHost = NewNamedRadio(hostBox, "rbDumpRegisterOnExistingHost", "Existing host");
        rbDumpNewHost = NewNamedRadio(hostBox, "rbDumpNewHost", "New host");
        rbDumpRegisterOnExistingHost->setChecked(true);
        auto* hostGroup = new QButtonGroup(hostBox);
        hostGroup->addButton(rbDumpRegisterOnExistingHost);
        hostGroup->addButton(rbDumpNewHost);
        cbDumpExistingHost = Named("cbDumpExistingHost", new QComboBox(hostBox));
        hostForm->addRow(rbDumpRegisterOnExistingHost, cbDumpExistingHost);
        hostForm->addRow(rbDumpNewHost);
        rest->addRow(chDumpRegisterOnHost);
        rest->addRow(hostBox);
        page->addLayout(rest);
        page->addStretch(1);
    }
    InsertPage(tsOnlineDump, QStringLiteral("Specify the database to restore"));
    SetTabVisible(pcWizard->indexOf(tsOnlineDump), false);
}

// Deleting FNewHost needs the complete type TIFHost, which is known here through the includes.
TfmDatabaseRestore::~TfmDatabaseRestore() = default;

// Fills the lists from the registered hosts and databases, once, since a second call returns at
// the top. The final TargetChanged is needed because the lists of the history and journal pages
// are filled with their signals blocked.
void TfmDatabaseRestore::AfterConstruction()
{
    if (IsConstructed())
        return;
    TfmIBServiceWizard::AfterConstruction();
    FillHostList();
    // Without a registered host the target is a new one.
    if (FHosts.isEmpty())
        rbHostNew->setChecked(true);
    FillHistoryHosts();
    FillJournalLists();
    FTargets.clear();
    cbDatabase2->clear();
    for (TMetaDatabase* database : RegisteredDatabases()) {
        // FTargets and cbDatabase2 run in step: the index of an item is the index of its database.
        // The pointer is appended before the item because the first item added becomes the current
        // one and sends currentIndexChanged, whose handler may already look the index up.
        FTargets.append(database);
        cbDatabase2->addItem(DatabaseCaption(database));
    }
    TargetChanged();
}

// Lists the hosts of the repository without the embedded ones, in repository order. Without a
// global module, or with a repository of another kind, the list is empty, and the callers treat
// that like having no host registered.
QList<TIFHost*> TfmDatabaseRestore::RegisteredHosts() const
{
    QList<TIFHost*> list;
    if (TdmGlobal* global = dmGlobal())
        if (auto* repository = qobject_cast<TIFRepository*>(global->Repository()))
            for (int32_t i = 0; i < repository->GetIFHosts()->Count(); ++i)
                if (TIFHost* host = repository->GetIFHosts()->GetItem(i); !host->IsEmbedded())
                    list.append(host);
    return list;
}

void TfmDatabaseRestore::FillHostList()
{
    // Blocked signals keep HostChanged from running for each item while FHosts and the list are
    // still being filled; it is called once at the end. The two run in step, and index -1 stands
    // for no host.
    const QSignalBlocker block(cbHost);
    cbHost->clear();
    FHosts.clear();
    for (TIFHost* host : RegisteredHosts()) {
        FHosts.append(host);
        cbHost->addItem(HostCaption(host));
    }
    cbHost->setCurrentIndex(FHosts.isEmpty() ? -1 : 0);
    HostChanged();
}

// Offers the hosts on this computer whose folder holds nbackup. A host is ruled out by its kind
// only if that is known: one identified without error as something other than Firebird 2 or later
// is dropped, while one not yet identified, or with a connection error, stays in the list.
QList<TIFHost*> TfmDatabaseRestore::HistoryHosts() const
{
    QList<TIFHost*> list;
    for (TIFHost* host : RegisteredHosts()) {
        if (!host->IsLocalServer() || !UtilityInFolder(host->BinDirectory, {"nbackup"}))
            continue;
        // A host identified before tells its kind; the list never asks a server.
        if (host->IsIdentified() && !host->HasConnectionError() && !host->IsFirebird2OrLater())
            continue;
        list.append(host);
    }
    return list;
}

QList<TMetaDatabase*>
TfmDatabaseRestore::DatabasesOnHosts(const QList<QPointer<TIFHost>>& hosts) const
{
    // Keeps the order of the registered databases, not that of the hosts. A guarded pointer whose
    // host is gone holds null and can't match, because a database without a host is ruled out
    // first.
    QList<TMetaDatabase*> list;
    for (TMetaDatabase* database : RegisteredDatabases()) {
        TIFHost* host = HostOf(database);
        if (host && std::any_of(hosts.cbegin(), hosts.cend(),
                                [host](const QPointer<TIFHost>& h) { return h.data() == host; }))
            list.append(database);
    }
    return list;
}

QList<TMetaDatabase*> TfmDatabaseRestore::HistorySources() const
{
    return DatabasesOnHosts(FHistoryHosts);
}

// Fills the host list of the history page and decides whether the incremental restore is offered
// at all. FHistoryHosts must follow the list index for index, since TargetHost reads one by the
// position in the other.
void TfmDatabaseRestore::FillHistoryHosts()
{
    QComboBox* list = tsBackupHistory->cbHistoryHosts;
    const QSignalBlocker block(list);
    list->clear();
    FHistoryHosts.clear();
    for (TIFHost* host : HistoryHosts()) {
        FHistoryHosts.append(host);
        list->addItem(HostCaption(host));
    }
    list->setCurrentIndex(FHistoryHosts.isEmpty() ? -1 : 0);
    // nbackup runs on this computer: without such a host there is nothing to offer.
    rbIncremental->setEnabled(!FHistoryHosts.isEmpty());
    // A new host can't be chosen for an incremental restore. ReadIncrementalKeys looks at this
    // state and falls back to the existing host when a template asks for a new one.
    tsBackupHistory->rbHistoryNewHost->setEnabled(false);
    if (FHistoryHosts.isEmpty() && rbIncremental->isChecked())
        rbRestoreFull->setChecked(true);
}

bool TfmDatabaseRestore::IsIncremental() const
{
    return rbIncremental->isChecked();
}

// The path of the database file for the chosen type, trimmed. A dump that isn't renamed gives the
// dump file itself: with "/d/a.gdmp" as source and the box cleared the result is "/d/a.gdmp", with
// the box ticked it is the new name. FillService, MakeRegistration and the check for the file
// after a run rely on it.
QString TfmDatabaseRestore::TargetFileName() const
{
    if (IsIncremental())
        return tsBackupHistory->edNewLocalDatabase->text().trimmed();
    if (IsArchive())
        return feNewDBFilename->text().trimmed();
    if (IsDump())
        return (chDumpRenameResultFile->isChecked() ? feDumpNewFileName : feDumpFileName)->text().trimmed();
    return edFileName->text().trimmed();
}

// Shows the page of the chosen type and hides those of the others. For a journal archive, for
// example, the controls of the full restore and the option page go away and tsJournals appears. It
// ends with TargetChanged because another type means another target.
void TfmDatabaseRestore::RestoreTypeChanged()
{
    const bool full = rbRestoreFull->isChecked();
    for (QWidget* control : FFullRestoreControls)
        control->setVisible(full);
    SetTabVisible(pcWizard->indexOf(tsOption), full);
    SetTabVisible(pcWizard->indexOf(tsBackupHistory), IsIncremental());
    SetTabVisible(pcWizard->indexOf(tsJournals), IsArchive());
    SetTabVisible(pcWizard->indexOf(tsOnlineDump), IsDump());
    // Whether a new host is needed isn't decided again until the user leaves the page with the
    // target, so both host pages are hidden here and aNextExecute shows them if they are wanted.
    SetTabVisible(pcWizard->indexOf(tsHost), false);
    SetTabVisible(pcWizard->indexOf(tsTunneling), false);
    TargetChanged();
}

bool TfmDatabaseRestore::IsArchive() const
{
    return rbArchiveBackup->isChecked();
}

bool TfmDatabaseRestore::IsDump() const
{
    return rbOnlineDump->isChecked();
}

// Stricter than HistoryHosts: the host must be known to be InterBase 8.0 or later, so one that
// hasn't been identified is left out. The order of the tests matters, as kind and version are read
// only after IsIdentified and the error test have passed. Version 7.5 is out, 8.0 is in.
QList<TIFHost*> TfmDatabaseRestore::JournalHosts() const
{
    QList<TIFHost*> list;
    for (TIFHost* host : RegisteredHosts())
        // A host identified before tells its kind; the list never asks a server.
        if (host->IsLocalServer() && host->IsIdentified() && !host->HasConnectionError() &&
            host->GetServerKind() == skInterBase && host->GetServerVersion() >= 8.0)
            list.append(host);
    return list;
}

QList<TMetaDatabase*> TfmDatabaseRestore::JournalDatabases() const
{
    return DatabasesOnHosts(FJournalHosts);
}

// Fills three lists from two pointer lists. Both host lists share FJournalHosts, so an index from
// either finds the right host. Signals are blocked throughout, so the caller has to bring the
// dependent state up to date, as AfterConstruction does with TargetChanged.
void TfmDatabaseRestore::FillJournalLists()
{
    FJournalHosts.clear();
    FJournalDatabases.clear();
    for (QComboBox* list : {cbArchiveExistingHost, cbDumpExistingHost, cbArchiveExistingDB}) {
        const QSignalBlocker block(list);
        list->clear();
    }
    for (TIFHost* host : JournalHosts()) {
        FJournalHosts.append(host);
        for (QComboBox* list : {cbArchiveExistingHost, cbDumpExistingHost}) {
            const QSignalBlocker block(list);
            list->addItem(HostCaption(host));
        }
    }
    // JournalDatabases filters by FJournalHosts, so the loop over the hosts has to be finished
    // before this one starts.
    for (TMetaDatabase* database : JournalDatabases()) {
        FJournalDatabases.append(database);
        const QSignalBlocker block(cbArchiveExistingDB);
        cbArchiveExistingDB->addItem(DatabaseCaption(database));
    }
    // The InterBase restores run this computer's utilities.
    const bool offered = !FJournalHosts.isEmpty();
    rbArchiveBackup->setEnabled(offered);
    rbOnlineDump->setEnabled(offered);
    if (!offered && (IsArchive() || IsDump()))
        rbRestoreFull->setChecked(true);
    rbArchiveExistingDB->setEnabled(!FJournalDatabases.isEmpty());
}

// Opens the file name and the host choice for a new database, or the database list for an existing
// one, whose host is already known. The host list needs both a new database and "Existing host".
// TargetChanged then takes up the changed target.
void TfmDatabaseRestore::ArchiveTargetChanged()
{
    const bool fresh = rbArchiveNewDB->isChecked();
    cbArchiveExistingDB->setEnabled(!fresh);
    feNewDBFilename->setEnabled(fresh);
    rbArchiveExistingHost->setEnabled(fresh);
    rbArchiveNewHost->setEnabled(fresh);
    cbArchiveExistingHost->setEnabled(fresh && rbArchiveExistingHost->isChecked());
    TargetChanged();
}

// The choices depend on one another in a chain: registering needs a renamed file, and the host
// choice needs registering. With renaming off everything below it is closed.
void TfmDatabaseRestore::DumpChoicesChanged()
{
    const bool rename = chDumpRenameResultFile->isChecked();
    feDumpNewFileName->setEnabled(rename);
    // Clearing a ticked box sends toggled and runs this method once more inside itself. The inner
    // call finds the box already clear and sends nothing further, so it ends there.
    if (!rename)
        chDumpRegisterOnHost->setChecked(false);
    chDumpRegisterOnHost->setEnabled(rename);
    const bool registers = rename && chDumpRegisterOnHost->isChecked();
    rbDumpRegisterOnExistingHost->setEnabled(registers);
    rbDumpNewHost->setEnabled(registers);
    cbDumpExistingHost->setEnabled(registers && rbDumpRegisterOnExistingHost->isChecked());
    // The box on the finish page follows the one on the dump page, because ProcessFinished asks
    // for both before it registers a dump.
    if (IsDump())
        chRegister->setChecked(chDumpRegisterOnHost->isChecked());
    TargetChanged();
}

// Tests the utilities one at a time so that the message can name the one that is absent. A folder
// holding just gbak gives "gfix", an empty folder also gives "gfix" as the first in order, and an
// empty result means both were found.
QString TfmDatabaseRestore::MissingDumpUtility(const QString& folder)
{
    for (const char* utility : {"gfix", "gbak"})
        if (!UtilityInFolder(folder, {utility}))
            return QLatin1String(utility);
    return {};
}

// Finds the host for the current choices, or null when nothing fitting is selected. An existing
// database brings its own host; otherwise it is the new host or the entry of the list that belongs
// to the restore type. For a new host the object holds what FillNewHost last put in, so a caller
// that needs the current text of the pages has to call that first.
TIFHost* TfmDatabaseRestore::TargetHost() const
{
    if (IsArchive() || IsDump()) {
        if (IsArchive() && rbArchiveExistingDB->isChecked()) {
            auto* db = qobject_cast<TIFDatabase*>(TargetDatabase());
            return db ? HostOf(db) : nullptr;
        }
        if (IsNewHost())
            return FNewHost.get();
        const int index = (IsArchive() ? cbArchiveExistingHost : cbDumpExistingHost)->currentIndex();
        // Index -1 means an empty list, and the guarded pointer gives null for a host removed
        // while the wizard was open. Both reach the caller as null.
        return index >= 0 && index < FJournalHosts.size() ? FJournalHosts.at(index).data() : nullptr;
    }
    if (IsIncremental()) {
        const int index = tsBackupHistory->cbHistoryHosts->currentIndex();
        return index >= 0 && index < FHistoryHosts.size() ? FHistoryHosts.at(index).data() : nullptr;
    }
    if (!IntoNewDatabase()) {
        auto* db = qobject_cast<TIFDatabase*>(TargetDatabase());
        return db ? HostOf(db) : nullptr;
    }
    if (rbHostNew->isChecked())
        return FNewHost.get();
    const int index = cbHost->currentIndex();
    return index >= 0 && index < FHosts.size() ? FHosts.at(index).data() : nullptr;
}

// The radios keep their check while they are disabled, so the choice above them is tested as well.
// A dump with "New host" checked but renaming off, for example, gives false.
bool TfmDatabaseRestore::IsNewHost() const
{
    if (IsArchive())
        return rbArchiveNewDB->isChecked() && rbArchiveNewHost->isChecked();
    if (IsDump())
        return chDumpRenameResultFile->isChecked() && chDumpRegisterOnHost->isChecked() &&
               rbDumpNewHost->isChecked();
    return !IsIncremental() && IntoNewDatabase() && rbHostNew->isChecked();
}

// Carries the host and tunnel pages into FNewHost. It is called when the user leaves either page,
// and again before a run or the writing of a template, so that late edits count too.
void TfmDatabaseRestore::FillNewHost()
{
    TIFHost* host = FNewHost.get();
    frmConnect->SaveToHost(host);
    host->BinDirectory = deBinDirectory->text().trimmed();
    const bool tunnel = cbUseTunneling->isChecked();
    // The tunnel settings are taken over only if a tunnel is wanted. The flag is set in both
    // cases, so clearing the box switches off a tunnel stored earlier.
    if (tunnel)
        frmConnectSSH->SaveToParams(host);
    host->SetUseSSH(tunnel);
    host->StorePasswords = !host->GetPassword().isEmpty();
}

void TfmDatabaseRestore::UpdateTunnelControls()
{
    frmConnectSSH->setEnabled(cbUseTunneling->isChecked());
    frmConnectSSH->UpdateEnabledState();
}

// Looks for a registered host that means the same server as the one just entered, and gives null
// if there is none. Names are compared without regard to case, and ports in their normal form, so
// an empty port, 3050 and gds_db are equal. Hosts not connected directly don't count.
TIFHost* TfmDatabaseRestore::RegisteredTwin() const
{
    const QString name = frmConnect->GetHostName().trimmed();
    const QString port = TemplateHostCaption(QString(), frmConnect->GetPort());
    for (TIFHost* host : RegisteredHosts())
        if (host->GetConnectionType() == dbctDirect &&
            QString::fromUtf8(host->GetName()).compare(name, Qt::CaseInsensitive) == 0 &&
            TemplateHostCaption(QString(), QString::fromUtf8(host->GetPort())) == port)
            return host;
    return nullptr;
}

// The order in which the user walks the pages. It differs from the order of the tabs, where the
// constructor inserts the host pages before those of the journal, the dump and the history. A new
// page has to be entered here to be reached by this walk.
QList<QWidget*> TfmDatabaseRestore::PageOrder() const
{
    return {Page(0), Page(1), tsBackupHistory, tsJournals, tsOnlineDump, tsHost, tsTunneling, tsOption, tsFinish};
}

// Takes the next page in PageOrder whose tab is visible. For a full restore onto a registered
// host, the history, journal, dump, host and tunnel pages are hidden, so the page after the first
// settings is tsOption. A page not in the list has index -1, which makes i start at 0 and fail the
// test i > 0, so the base class decides.
int TfmDatabaseRestore::GetNextPageIndex() const
{
    const QList<QWidget*> order = PageOrder();
    for (qsizetype i = order.indexOf(ActivePage()) + 1; i > 0 && i < order.size(); ++i)
        if (const int index = pcWizard->indexOf(order.at(i)); TabVisible(index))
            return index;
    return TfmIBServiceWizard::GetNextPageIndex();
}

// The same walk backwards. On the first page i starts at -1, and for a page not in the list at -2;
// the loop isn't entered in either case and the base class decides.
int TfmDatabaseRestore::GetPrevPageIndex() const
{
    const QList<QWidget*> order = PageOrder();
    for (qsizetype i = order.indexOf(ActivePage()) - 1; i >= 0; --i)
        if (const int index = pcWizard->indexOf(order.at(i)); TabVisible(index))
            return index;
    return TfmIBServiceWizard::GetPrevPageIndex();
}

// Does what leaving a page requires and then lets the base class go on. Returning before that call
// keeps the user on the page, which is how the two warnings work.
void TfmDatabaseRestore::aNextExecute()
{
    QWidget* page = ActivePage();
    if (page == Page(1) || page == tsJournals || page == tsOnlineDump) {
        // The host and tunnel pages belong to a new database on a new host.
        const bool fresh = IsNewHost();
        // This has to be done before the base class moves on, since GetNextPageIndex chooses among
        // the visible tabs.
        SetTabVisible(pcWizard->indexOf(tsHost), fresh);
        SetTabVisible(pcWizard->indexOf(tsTunneling), fresh);
    }
    if (page == tsHost) {
        // The pages are stored first, so that the comparison and HostChanged below work with what
        // has just been typed.
        FillNewHost();
        if (AllowLoginPrompt && IsNewHost())
            if (TIFHost* twin = RegisteredTwin()) {
                const QString text =
                    LocalizeString(QStringLiteral("sDBHostAlreadyExistsFmt"),
                                   QStringLiteral("Host '%s' already exists!\nYou can specify an existing host "
                                                  "on the previous step."))
                        .replace(QStringLiteral("%s"), QString::fromUtf8(twin->GetName()));
                // A handler in OnWarning takes the place of the message box, so the wizard can be
                // driven without a dialog on the screen. The same is done for the dump page.
                if (OnWarning)
                    OnWarning(text);
                else
                    WarningMessage(text);
                frmConnect->cbHost->setFocus();
                return;
            }
        // The new host may have got another utility folder on this page, so it is decided again
        // whether local execution is possible.
        HostChanged();
    } else if (page == tsTunneling) {
        FillNewHost();
    } else if (page == tsOnlineDump) {
        QString folder = deDumpBinDirectory->text().trimmed();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        if (const QString missing = MissingDumpUtility(folder); !missing.isEmpty()) {
            const QString text = LocalizeString(QStringLiteral("sThereIsNoNecessaryFileInDirectory"),
                                                QStringLiteral("The %s utility was not found in the specified directory"))
                                     .replace(QStringLiteral("%s"), missing);
            if (OnWarning)
                OnWarning(text);
            else
                WarningMessage(text);
            deDumpBinDirectory->setFocus();
            return;
        }
        // Writes the folder back with its closing slash, as FillService takes the text of this
        // field for the run: "/opt/ib/bin" becomes "/opt/ib/bin/".
        deDumpBinDirectory->setText(folder);
    }
    TfmIBServiceWizard::aNextExecute();
}

// The registered database to restore into, or null if the target is a new one or nothing is
// selected. CreateThread uses null as the sign to build a registration of its own. The lists hold
// guarded pointers, so a database removed meanwhile also gives null.
TMetaDatabase* TfmDatabaseRestore::TargetDatabase() const
{
    if (IsArchive()) {
        if (rbArchiveNewDB->isChecked())
            return nullptr;
        const int index = cbArchiveExistingDB->currentIndex();
        return index >= 0 && index < FJournalDatabases.size() ? FJournalDatabases.at(index).data() : nullptr;
    }
    if (IntoNewDatabase())
        return nullptr;
    const int index = cbDatabase2->currentIndex();
    return index >= 0 && index < FTargets.size() ? FTargets.at(index).data() : nullptr;
}

// An incremental restore and a dump always make a new file. They are tested apart from
// rbNewDatabase, because that radio is hidden for them and may still stand on the existing
// database from an earlier choice.
bool TfmDatabaseRestore::IntoNewDatabase() const
{
    if (IsArchive())
        return rbArchiveNewDB->isChecked();
    if (IsDump())
        return true;
    return rbNewDatabase->isChecked() || IsIncremental();
}

// Sets what depends on a new or an existing target. Controls are disabled but keep their ticks, so
// going back and forth loses nothing; code that reads such a box has to ask isEnabled too.
void TfmDatabaseRestore::TargetChanged()
{
    const bool fresh = IntoNewDatabase();
    edFileName->setEnabled(fresh);
    cbHost->setEnabled(fresh && rbHostExists->isChecked());
    rbHostExists->setEnabled(fresh);
    rbHostNew->setEnabled(fresh);
    chRegister->setEnabled(fresh);
    chReplaceExisting->setEnabled(fresh);
    cbDatabase2->setEnabled(!fresh);
    gbLoginAs->setEnabled(!fresh);
    chShutdownBefore->setEnabled(!fresh);
    chBringOnlineAfter->setEnabled(!fresh);
    // An existing target shows its own login, password and file. Without a target the fields are
    // left as they were, so what the user typed isn't wiped.
    if (TMetaDatabase* target = TargetDatabase()) {
        edUserName->setText(QString::fromUtf8(target->GetLogin()).toUpper());
        edPassword->setText(QString::fromUtf8(target->GetPassword()));
        edFileName->setText(QString::fromUtf8(target->GetName()));
    }
    HostChanged();
}

// Decides whether the utilities can run on this computer: there must be a target host with a
// folder, and the folder must pass UtilityExists. It is the common end of the handlers for target,
// type and host.
void TfmDatabaseRestore::HostChanged()
{
    TIFHost* host = TargetHost();
    const bool local = host && !host->BinDirectory.isEmpty() && UtilityExists(host->BinDirectory);
    // Set before ExecutionModeClicked, so that anything which reads the folder from there on sees
    // the one of the new host. It is emptied if local execution isn't possible, so no folder of an
    // earlier host is left over.
    BinDirectory = local ? host->BinDirectory : QString();
    rbUseLocal->setEnabled(local);
    if (!local)
        rbUseService->setChecked(true);
    ExecutionModeClicked();
    UpdateButtons();
}

QByteArray TfmDatabaseRestore::TemplateProduct() const
{
    return kRestoreTemplateProduct;
}

QString TfmDatabaseRestore::GetWindowText() const
{
    return LocalizeString(QStringLiteral("sRestoreWizard"), QStringLiteral("Restore Database Wizard"));
}

bool TfmDatabaseRestore::UtilityExists(const QString& binDirectory) const
{
    return UtilityInFolder(binDirectory, {"gbak", "gfix", "nbackup"});
}

// Allows the next page only if the active one is complete. Each restore type is checked on its own
// page, and the first settings page makes demands for the full restore alone.
bool TfmDatabaseRestore::CanGoNext() const
{
    if (!TfmIBServiceWizard::CanGoNext())
        return false;
    if (ActivePage() == tsBackupHistory)
        return tsBackupHistory->CanGoNext() && TargetHost();
    if (ActivePage() == tsJournals) {
        if (feSourceFile->text().trimmed().isEmpty() || edArchiveUserName->text().isEmpty() ||
            edArchivePass->text().isEmpty())
            return false;
        // A new database needs a file name and a host, an existing one just a selection. A new
        // host always satisfies the test for a host, since FNewHost exists from the start.
        return rbArchiveNewDB->isChecked() ? !feNewDBFilename->text().trimmed().isEmpty() && TargetHost()
                                           : TargetDatabase() != nullptr;
    }
    if (ActivePage() == tsOnlineDump) {
        if (deDumpBinDirectory->text().trimmed().isEmpty() || feDumpFileName->text().trimmed().isEmpty() ||
            edDumpUserName->text().isEmpty() || edDumpPass->text().isEmpty())
            return false;
        if (chDumpRenameResultFile->isChecked() && feDumpNewFileName->text().trimmed().isEmpty())
            return false;
        // The host matters only for registering; without that the dump needs no more than its
        // files, login and folder.
        return !chDumpRegisterOnHost->isChecked() || TargetHost();
    }
    if (ActivePageIndex() != 1 || !rbRestoreFull->isChecked())
        return true;
    if (edSourceName->text().trimmed().isEmpty())
        return false;
    return IntoNewDatabase() ? TargetHost() && !edFileName->text().trimmed().isEmpty() : TargetDatabase() != nullptr;
}

// Reads the option boxes as they stand. Replacing counts only while its box is enabled, which
// means for a new database; FillService adds it for an existing one.
TRestoreOptionChoice TfmDatabaseRestore::OptionChoice() const
{
    TRestoreOptionChoice c;
    c.DeactivateIndexes = chDeactivateIndexes->isChecked();
    c.NoShadow = chNoShadow->isChecked();
    c.NoValidity = chNoValidity->isChecked();
    c.CommitAfterTable = chCommitAfterTable->isChecked();
    c.Replace = chReplaceExisting->isEnabled() && chReplaceExisting->isChecked();
    c.UseAllSpace = chUseAllSpace->isChecked();
    return c;
}

// Gives 0 if no size is chosen or the text isn't a positive whole number: " 8192 " gives 8192,
// while "8k", "-1" and an empty text give 0. The value isn't checked against the sizes in the
// list.
int TfmDatabaseRestore::PageSize() const
{
    bool ok = false;
    const int size = cbPageSize->currentText().trimmed().toInt(&ok);
    return ok && size > 0 ? size : 0;
}

// Builds a database entry for a restored file from the target host, or gives null without a host.
// It is used twice: as the thread's DatabaseCopy when the target is new, and after the run as the
// entry to register. The caller owns the result.
std::unique_ptr<TIFDatabase> TfmDatabaseRestore::MakeRegistration() const
{
    TIFHost* host = TargetHost();
    if (!host)
        return nullptr;
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    const QString file = TargetFileName();
    // The alias is the file name without its folder and last extension: "/data/sales.old.fdb"
    // gives "sales.old".
    db->SetAlias(QFileInfo(file).completeBaseName().toUtf8());
    db->SetHost(host->GetName());
    db->SetPort(host->GetPort());
    db->SetProtocol(host->GetProtocol());
    TakeHostTunnel(db.get(), host);
    db->SetName(file.toUtf8());
    QString login = IntoNewDatabase() ? host->GetLogin() : edUserName->text();
    QString password = IntoNewDatabase() ? host->GetPassword() : edPassword->text();
    // If neither the host nor the page supplies a password, the answer given in the login dialog
    // is used, login and password together, so that the two belong to the same user.
    if (password.isEmpty() && !FAskedPassword.isEmpty()) {
        login = FAskedLogin;
        password = FAskedPassword;
    }
    db->SetLogin(login.toUtf8());
    db->SetPassword(password.toUtf8());
    // An empty password isn't marked as stored.
    db->SetStorePasswords(!password.isEmpty());
    db->SetLoginPrompt(false);
    db->ClearModifications(false);
    return db;
}

TServiceThread* TfmDatabaseRestore::CreateServiceThread()
{
    return new TDatabaseRestoreThread(this, ProgressFrame);
}

// Prepares a run: creates the thread, tells it the restore type and gives it copies of the
// database and host, so that the thread doesn't work on registered objects. An existing target is
// copied, for a new one an entry is built, and a dump goes without.
TWizardThread* TfmDatabaseRestore::CreateThread()
{
    TServiceThread* thread = CreateServiceThread();
    // The cast guards against a CreateServiceThread that returns another class; the flags then
    // have nowhere to go. They are set here because CreateService chooses the service by them.
    if (auto* restore = qobject_cast<TDatabaseRestoreThread*>(thread)) {
        restore->Incremental = IsIncremental();
        restore->Archive = IsArchive();
        restore->Dump = IsDump();
    }
    if (IsDump()) {
        // The dump's utilities need no database copy.
    } else if (TMetaDatabase* target = TargetDatabase()) {
        thread->CopyDatabase(target);
        // A login typed on the first page goes before the registered one, but only with a
        // password. For an archive the box isn't shown, and the credentials of the journal page go
        // to the service in FillService.
        if (thread->DatabaseCopy && !IsArchive() && !edPassword->text().isEmpty()) {
            thread->DatabaseCopy->SetLogin(edUserName->text().toUtf8());
            thread->DatabaseCopy->SetPassword(edPassword->text().toUtf8());
        }
    } else {
        // The edits of the host pages have to be in FNewHost before MakeRegistration and
        // TargetHost read it.
        if (IsNewHost())
            FillNewHost();
        thread->DatabaseCopy = MakeRegistration();
        TIFHost* host = TargetHost();
        TMetaDatabase* copy = thread->DatabaseCopy.get();
        FAskedLogin.clear();
        FAskedPassword.clear();
        // No password held: the login dialog asks; a cancelled login leaves no copy and
        // the run fails before it starts.
        if (copy && host && copy->GetPassword().isEmpty() && AllowLoginPrompt && host->IsLoginRequired()) {
            const TDatabaseLoginCallback ask = DatabaseLoginCallback();
            if (ask && ask(copy)) {
                FAskedLogin = QString::fromUtf8(copy->GetLogin());
                FAskedPassword = QString::fromUtf8(copy->GetPassword());
            } else {
                thread->DatabaseCopy.reset();
            }
        }
    }
    if (auto* restore = qobject_cast<TDatabaseRestoreThread*>(thread); restore && TargetHost()) {
        // The thread owns this copy. BindDatabase takes the tunnel settings from it, so a change
        // of the host during the run has no effect on the job.
        restore->HostCopy.reset(CreateMetaObject<TIFHost>(nullptr));
        CopyHost(restore->HostCopy.get(), TargetHost());
    }
    // Each new run may register its result once again.
    FRegistered = false;
    return thread;
}

// Tells whether stopping could cost the user an existing database. That is so for an archive into
// an existing one and for a full restore that goes into an existing one or has "Replace existing
// database" ticked. An incremental restore and a dump give false.
bool TfmDatabaseRestore::ReplacesDatabase() const
{
    if (IsArchive())
        return !IntoNewDatabase();
    return rbRestoreFull->isChecked() && (!IntoNewDatabase() || OptionChoice().Replace);
}

// Asks first only if a run is going on and replaces a database; in all other cases the base class
// stops at once.
void TfmDatabaseRestore::StopProcess()
{
    if (!IsProcessing() || !ReplacesDatabase()) {
        TfmIBServiceWizard::StopProcess();
        return;
    }
    StopAfterAsking([] {
        return ConfirmWarning(LocalizeString(
            QStringLiteral("sStopReplacingRestore"),
            QStringLiteral("The database being replaced has already been removed by the server.\n"
                           "If you stop now, there will be no database at all.\n"
                           "Do you really want to stop processing?")));
    });
}

// Registers the restored database after the common end of the run. All the conditions have to
// hold: no failure, a new target, the box on the finish page enabled and ticked, and for a dump
// the box on its own page too.
void TfmDatabaseRestore::ProcessFinished()
{
    TfmIBServiceWizard::ProcessFinished();
    // Registration follows the end of a run without errors, once.
    if (FRegistered || RunFailed || !LastRunSucceeded || !IntoNewDatabase() || !chRegister->isEnabled() ||
        !chRegister->isChecked() || (IsDump() && !chDumpRegisterOnHost->isChecked()))
        return;
    std::unique_ptr<TIFDatabase> db = MakeRegistration();
    if (!db)
        return;
    TIFHost* host = TargetHost();
    // On a local server the file can be looked up, and without it nothing is registered. For
    // another host this computer can't tell, so the success of the run has to do.
    if (host && host->IsLocalServer() && !QFileInfo::exists(TargetFileName()))
        return;
    // Set before the registration itself, so that another call for the same run finds it done and
    // doesn't add a second entry.
    FRegistered = true;
    // A new host is registered with the database.
    if (IsNewHost()) {
        std::unique_ptr<TIFHost> added(CreateMetaObject<TIFHost>(nullptr));
        CopyHost(added.get(), FNewHost.get());
        // release hands the ownership over, to the hook or to the collection of the repository. If
        // there is no repository the copy stays with the smart pointer and is deleted at the end
        // of the block.
        if (RegisterHostHook) {
            RegisterHostHook(added.release());
        } else if (TdmGlobal* global = dmGlobal()) {
            if (auto* repository = qobject_cast<TIFRepository*>(global->Repository()))
                added.release()->SetCollection(repository->GetIFHosts());
        }
    }
    if (RegisterHook) {
        RegisterHook(db.release());
        return;
    }
    TdmGlobal* global = dmGlobal();
    auto* repository = global ? qobject_cast<TIFRepository*>(global->Repository()) : nullptr;
    if (!repository)
        return;
    // The entry passes to the collection, and only then does the smart pointer let go of it. The
    // earlier returns leave it with the pointer, which deletes it.
    db->SetCollection(repository->GetDatabases());
    db.release();
    // Saved after both the host and the database are in their collections, so one save covers the
    // two. The explorer is told to reload after that.
    global->SaveRepository();
    if (IExplorerWindow* explorer = GetExplorerWindow())
        explorer->PostRepositoryMessage(kExplorerReloadRegistrations, nullptr);
}

namespace {

// The boxes of the restore options, in the order a template holds them.
std::vector<TTemplateBox> RestoreOptionBoxes(const TfmDatabaseRestore* w)
{
    // Reading and writing share this table, so a box and its key can't drift apart. The key names
    // stand in saved templates: one that is renamed would no longer be found in them.
    return {{w->chDeactivateIndexes, "DeactivateIndex"},
            {w->chNoShadow, "NoShadow"},
            {w->chNoValidity, "NoValidity"},
            {w->chCommitAfterTable, "CommitAfterTable"},
            {w->chReplaceExisting, "ReplaceExist"},
            {w->chUseAllSpace, "UseAllSpace"}};
}

} // namespace

// Writes the settings of all types, not just the chosen one, so that switching the type after
// loading finds its fields filled. ReadTemplateKeys is the counterpart and must know the same keys
// and numbers.
void TfmDatabaseRestore::WriteTemplateKeys(TMemIniFile& ini)
{
    const QByteArray g = "General";
    TIFHost* host = TargetHost();
    ini.WriteString(g, "SourceFileName", edSourceName->text().toUtf8());
    ini.WriteString(g, "IntoNewDatabase", TemplateBool(rbNewDatabase->isChecked()));
    ini.WriteString(g, "DatabaseFilename", edFileName->text().toUtf8());
    ini.WriteString(g, "IntoExistHost", TemplateBool(rbHostExists->isChecked()));
    ini.WriteString(g, "Database", cbDatabase2->currentText().toUtf8());
    ini.WriteString(g, "ShutdownBefore", TemplateBool(chShutdownBefore->isChecked()));
    ini.WriteString(g, "BringOnlineAfter", TemplateBool(chBringOnlineAfter->isChecked()));
    ini.WriteInteger(g, "ExecutionMode", rbUseService->isChecked() ? 1 : 0);
    ini.WriteString(g, "UseServiceMgr", TemplateBool(chUseServiceManager->isChecked()));
    // 0 stands for local, 1 for server and -1 for neither; reading -1 leaves the radios as they
    // are.
    ini.WriteInteger(g, "StoreMode", rbLocal->isChecked() ? 0 : rbServer->isChecked() ? 1 : -1);
    WriteHostKeys(ini, host);
    WriteTemplateBoxes(ini, g, RestoreOptionBoxes(this));
    bool ok = false;
    // Only ok is of interest here. Text that isn't a number is left out of the template, and
    // reading then finds no key and empties the field.
    cbPageSize->currentText().trimmed().toInt(&ok);
    if (ok)
        ini.WriteString(g, "PageSize", cbPageSize->currentText().trimmed().toUtf8());
    ini.WriteInteger(g, "ShutdownMode", ShutdownModeIndex());
    ini.WriteInteger(g, "WaitInterval", edShWait->value());
    ini.WriteString(g, "RegisterAfter", TemplateBool(chRegister->isChecked()));
    // 0 is the full restore, 1 the incremental one, 2 the journal archive and 3 the online dump.
    // ReadTemplateKeys tests the same numbers, so they can't be reassigned without changing the
    // meaning of saved templates.
    ini.WriteInteger(g, "RestoreType", IsIncremental() ? 1 : IsArchive() ? 2 : IsDump() ? 3 : 0);
    WriteIncrementalKeys(ini);
    WriteJournalAndDumpKeys(ini);
}

// The target host's keys; passwords stay out of templates.
void TfmDatabaseRestore::WriteHostKeys(TMemIniFile& ini, TIFHost* host)
{
    const QByteArray g = "General";
    // If the target is the new host, its object is refreshed from the pages first; otherwise the
    // template would get the values of the last time a page was left.
    if (host && host == FNewHost.get())
        FillNewHost();
    auto text = [&](const char* ident, const QString& value) { ini.WriteString(g, ident, value.toUtf8()); };
    // Without a host the keys are still written, with empty texts, protocol 0 and SSH port 22. The
    // key names have to match ReadHostKeys letter for letter, "UseSSHTuneling" included.
    ini.WriteString(g, "Host", host ? host->GetName() : QByteArray());
    ini.WriteString(g, "Port", host ? host->GetPort() : QByteArray());
    ini.WriteInteger(g, "Protocol", host ? int(host->GetProtocol()) : 0);
    text("Library", host ? host->GetLibraryName() : QString());
    text("Role", host ? host->GetRole() : QString());
    text("SecureDataBase", host ? host->GetDBName() : QString());
    text("BinDirectory", host ? host->BinDirectory : QString());
    // The root is the identified one; a host not identified yet is not asked for it here.
    text("HostRoot", host && host->IsIdentified() ? host->GetRoot() : QString());
    text("Username", host ? host->GetLogin() : QString());
    const bool tunnel = host ? host->IsSSHConnection() : cbUseTunneling->isChecked();
    ini.WriteString(g, "UseSSHTuneling", TemplateBool(tunnel));
    text("SSHHost", host ? host->GetSSHHost() : QString());
    ini.WriteInteger(g, "SSHPort", host ? host->GetSSHPort() : 22);
    text("SSHLogin", host ? host->GetSSHLogin() : QString());
    ini.WriteString(g, "SSHUsePrivKey", TemplateBool(host && host->GetSSHUseKeyFile()));
    text("SSHKeyFile", host ? host->GetSSHKeyFile() : QString());
}

// The new host takes the template's host keys and shows them on the host and tunnel pages.
void TfmDatabaseRestore::ReadHostKeys(TMemIniFile& ini)
{
    const QByteArray g = "General";
    TIFHost* host = FNewHost.get();
    // An absent key gives back the value passed as current, so a template with few keys changes
    // only what it names.
    auto text = [&](const char* ident, const QString& current) {
        return QString::fromUtf8(ini.ReadString(g, ident, current.toUtf8()));
    };
    host->SetName(ini.ReadString(g, "Host", host->GetName()));
    host->SetPort(ini.ReadString(g, "Port", host->GetPort()));
    const int protocol = ini.ReadInteger(g, "Protocol", int(host->GetProtocol()));
    // A number outside the range of the enumeration is ignored and the host keeps its protocol, so
    // the cast can't produce a value that TProtocol doesn't have.
    if (protocol >= int(TCP) && protocol <= int(Embedded))
        host->SetProtocol(TProtocol(protocol));
    host->SetLibraryName(text("Library", host->GetLibraryName()));
    host->SetRole(text("Role", host->GetRole()));
    host->SetDBName(text("SecureDataBase", host->GetDBName()));
    host->BinDirectory = text("BinDirectory", host->BinDirectory);
    const QString root = text("HostRoot", QString());
    if (!root.isEmpty())
        host->SetRoot(root);
    host->SetLogin(text("Username", host->GetLogin()));
    // Templates carry no password, and one left from an earlier entry might belong to another
    // login, so it is emptied. The login dialog can ask for it when the run starts.
    host->SetPassword({});
    const bool tunnel = ReadTemplateBool(ini, g, "UseSSHTuneling", cbUseTunneling->isChecked());
    host->SetSSHHost(text("SSHHost", host->GetSSHHost()));
    host->SetSSHPort(ini.ReadInteger(g, "SSHPort", host->GetSSHPort()));
    host->SetSSHLogin(text("SSHLogin", host->GetSSHLogin()));
    host->SetSSHUseKeyFile(ReadTemplateBool(ini, g, "SSHUsePrivKey", host->GetSSHUseKeyFile()));
    host->SetSSHKeyFile(text("SSHKeyFile", host->GetSSHKeyFile()));
    host->SetUseSSH(tunnel);
    // The object is complete by now and the pages are loaded from it. The order matters, because
    // FillNewHost later goes the other way and would carry old text from the pages into the host.
    frmConnect->LoadFromHost(host);
    deBinDirectory->setText(host->BinDirectory);
    cbUseTunneling->setChecked(tunnel);
    frmConnectSSH->LoadFromParams(host);
    // Called explicitly because setChecked sends no signal if the box already had that state,
    // while the SSH frame has just been loaded anew.
    UpdateTunnelControls();
}

// Writes the fields of the journal and dump pages, both logins without their passwords. Hosts and
// databases are stored by caption, as the position in a list may differ the next time.
void TfmDatabaseRestore::WriteJournalAndDumpKeys(TMemIniFile& ini)
{
    const QByteArray g = "General";
    auto text = [&](const char* ident, const QString& value) { ini.WriteString(g, ident, value.toUtf8()); };
    auto flag = [&](const char* ident, bool value) { ini.WriteString(g, ident, TemplateBool(value)); };
    text("JournalSource", feSourceFile->text());
    text("JournalUserName", edArchiveUserName->text());
    flag("JournalIntoNewDB", rbArchiveNewDB->isChecked());
    flag("JournalExistingHost", rbArchiveExistingHost->isChecked());
    text("JournalHostName", cbArchiveExistingHost->currentText());
    text("JournalNewDBFileName", feNewDBFilename->text());
    text("JournalExistringDBName", cbArchiveExistingDB->currentText());
    // The time is written only if it is in use, in ISO form, for example "2024-05-01T14:30:00".
    // ReadJournalAndDumpKeys reads the same form.
    if (chUseUntil->isChecked())
        text("JournalUntilValue", deUntil->dateTime().toString(Qt::ISODate));
    flag("JournalUseUntil", chUseUntil->isChecked());
    text("DumpSourceFile", feDumpFileName->text());
    text("DumpUserName", edDumpUserName->text());
    text("DumpPathToBin", deDumpBinDirectory->text());
    flag("DumpRenameFile", chDumpRenameResultFile->isChecked());
    text("DumpNewDBName", feDumpNewFileName->text());
    flag("DumpRegisterAfter", chDumpRegisterOnHost->isChecked());
    flag("DumpOnExistingHost", rbDumpRegisterOnExistingHost->isChecked());
    text("DumpHostName", cbDumpExistingHost->currentText());
}

// Fills the journal and dump pages; an absent text key empties its field. Setting the boxes and
// radios triggers the handlers of the pages, which keep the enabled states in step while the keys
// are read.
void TfmDatabaseRestore::ReadJournalAndDumpKeys(TMemIniFile& ini)
{
    const QByteArray g = "General";
    auto text = [&](const char* ident) { return QString::fromUtf8(ini.ReadString(g, ident, {})); };
    auto flag = [&](const char* ident, bool absent) { return ReadTemplateBool(ini, g, ident, absent); };
    // A caption that names no item leaves its list as it is.
    auto choose = [](QComboBox* list, const QString& caption) {
        // MatchFixedString compares the whole caption without regard to case.
        const int index = list->findText(caption, Qt::MatchFixedString);
        if (index >= 0)
            list->setCurrentIndex(index);
    };
    feSourceFile->setText(text("JournalSource"));
    edArchiveUserName->setText(text("JournalUserName"));
    // The password has to be typed anew after loading a template. CanGoNext holds the user on the
    // page until it is there, and the same goes for the dump's password below.
    edArchivePass->clear();
    (flag("JournalIntoNewDB", false) ? rbArchiveNewDB : rbArchiveExistingDB)->setChecked(true);
    (flag("JournalExistingHost", true) ? rbArchiveExistingHost : rbArchiveNewHost)->setChecked(true);
    choose(cbArchiveExistingHost, text("JournalHostName"));
    feNewDBFilename->setText(text("JournalNewDBFileName"));
    choose(cbArchiveExistingDB, text("JournalExistringDBName"));
    const bool until = flag("JournalUseUntil", false);
    chUseUntil->setChecked(until);
    const QDateTime moment = QDateTime::fromString(text("JournalUntilValue"), Qt::ISODate);
    // A text that isn't a valid time, or a template without the time limit, puts the editor at its
    // lowest value.
    deUntil->setDateTime(until && moment.isValid() ? moment : deUntil->minimumDateTime());
    feDumpFileName->setText(text("DumpSourceFile"));
    edDumpUserName->setText(text("DumpUserName"));
    edDumpPass->clear();
    deDumpBinDirectory->setText(text("DumpPathToBin"));
    // Renaming has to be set before registering. With renaming off, ticking the register box would
    // run DumpChoicesChanged, which clears it again at once, and the template's choice would be
    // lost.
    chDumpRenameResultFile->setChecked(flag("DumpRenameFile", false));
    feDumpNewFileName->setText(text("DumpNewDBName"));
    chDumpRegisterOnHost->setChecked(flag("DumpRegisterAfter", false));
    (flag("DumpOnExistingHost", true) ? rbDumpRegisterOnExistingHost : rbDumpNewHost)->setChecked(true);
    choose(cbDumpExistingHost, text("DumpHostName"));
}

void TfmDatabaseRestore::WriteIncrementalKeys(TMemIniFile& ini)
{
    const QByteArray g = "General";
    // Built first: a broken chain leaves the template unwritten.
    const QStringList files = tsBackupHistory->Levels(false);
    ini.WriteString(g, "HistoryHost", tsBackupHistory->cbHistoryHosts->currentText().toUtf8());
    ini.WriteString(g, "LocalDatabase", tsBackupHistory->edNewLocalDatabase->text().toUtf8());
    ini.WriteString(g, "HistoryExHost", TemplateBool(tsBackupHistory->rbHistoryExistingHost->isChecked()));
    ini.WriteInteger(g, "RestoreFrom", 1);
    // The files are numbered from 0: three files give NodeCount 3 and the keys NodeText0,
    // NodeText1 and NodeText2.
    ini.WriteInteger(g, "NodeCount", int(files.size()));
    for (int i = 0; i < files.size(); ++i)
        ini.WriteString(g, "NodeText" + QByteArray::number(i), files.at(i).toUtf8());
}

void TfmDatabaseRestore::ReadIncrementalKeys(TMemIniFile& ini)
{
    const QByteArray g = "General";
    TIncrementalRestorePage* page = tsBackupHistory;
    const bool existingHost = ReadTemplateBool(ini, g, "HistoryExHost", false);
    // The host is looked up only if the template names an existing one. A caption that isn't in
    // the list keeps the current selection.
    if (existingHost) {
        const int index = page->cbHistoryHosts->findText(QString::fromUtf8(ini.ReadString(g, "HistoryHost", {})),
                                                         Qt::MatchFixedString);
        if (index >= 0)
            page->cbHistoryHosts->setCurrentIndex(index);
    }
    (existingHost || !page->rbHistoryNewHost->isEnabled() ? page->rbHistoryExistingHost : page->rbHistoryNewHost)
        ->setChecked(true);
    page->edNewLocalDatabase->setText(QString::fromUtf8(ini.ReadString(g, "LocalDatabase", {})));
    // With 0, or without the key, the template holds no list of files and the rows stay as they
    // are. WriteIncrementalKeys always writes 1.
    if (ini.ReadInteger(g, "RestoreFrom", 0) == 0)
        return;
    page->SetManualFiles(true);
    const int count = ini.ReadInteger(g, "NodeCount", 0);
    // The count comes from a file and is limited by the rows the page has. With NodeCount 500
    // reading stops at kMaxLevels, and a missing NodeText gives an empty row.
    for (int i = 0; i < count && i < TIncrementalRestorePage::kMaxLevels; ++i)
        page->SetLevelRow(i, QString::fromUtf8(ini.ReadString(g, "NodeText" + QByteArray::number(i), {})));
}

// Loads a template. The order follows the dependencies: first the type, then the target, then the
// execution mode that the target's host allows, and last the pages of the other types. A full
// restore whose host or database isn't registered here ends with an exception.
void TfmDatabaseRestore::ReadTemplateKeys(TMemIniFile& ini)
{
    const QByteArray g = "General";
    auto boolKey = [&](const char* ident, bool current) { return ReadTemplateBool(ini, g, ident, current); };
    const int type = ini.ReadInteger(g, "RestoreType", 0);
    // A type that isn't offered on this computer, or a number not known here, leaves the current
    // type. That is why the code below asks the radio and not the number.
    if (type == 1 && rbIncremental->isEnabled())
        rbIncremental->setChecked(true);
    else if (type == 2 && rbArchiveBackup->isEnabled())
        rbArchiveBackup->setChecked(true);
    else if (type == 3 && rbOnlineDump->isEnabled())
        rbOnlineDump->setChecked(true);
    else if (type == 0)
        rbRestoreFull->setChecked(true);
    const bool full = rbRestoreFull->isChecked();
    edSourceName->setText(QString::fromUtf8(ini.ReadString(g, "SourceFileName", edSourceName->text().toUtf8())));
    const bool fresh = boolKey("IntoNewDatabase", rbNewDatabase->isChecked());
    (fresh ? rbNewDatabase : rbExistingDatabase)->setChecked(true);
    // For the other types the host and database of the first page don't matter, so their names
    // aren't looked up and can't raise the exceptions below.
    if (!full) {
        edFileName->setText(QString::fromUtf8(ini.ReadString(g, "DatabaseFilename", edFileName->text().toUtf8())));
    } else if (!fresh) {
        const QString name = QString::fromUtf8(ini.ReadString(g, "Database", cbDatabase2->currentText().toUtf8()));
        const int index = cbDatabase2->findText(name, Qt::MatchFixedString);
        // The name must be found, because keeping the current selection would aim the restore at a
        // database the template doesn't mean.
        if (index < 0)
            throw Exception(LocalizeString(QStringLiteral("sUnknownDatabaseInTemplate"),
                                           QStringLiteral("Unknown database name '%s' in the template file."))
                                .replace(QStringLiteral("%s"), name));
        cbDatabase2->setCurrentIndex(index);
    } else if (!boolKey("IntoExistHost", rbHostExists->isChecked()) && rbHostNew->isEnabled()) {
        rbHostNew->setChecked(true);
        ReadHostKeys(ini);
        edFileName->setText(QString::fromUtf8(ini.ReadString(g, "DatabaseFilename", edFileName->text().toUtf8())));
    } else {
        // Host "srv" with port 3050 is looked up as "srv", and with port 3051 as "srv:3051", just
        // as FillHostList names the entries.
        const QString caption = TemplateHostCaption(QString::fromUtf8(ini.ReadString(g, "Host", {})),
                                                    QString::fromUtf8(ini.ReadString(g, "Port", {})));
        const int index = cbHost->findText(caption, Qt::MatchFixedString);
        if (index < 0)
            throw Exception(LocalizeString(QStringLiteral("sUnknownHostInTemplate"),
                                           QStringLiteral("Unknown host name '%s' in the template file."))
                                .replace(QStringLiteral("%s"), caption));
        rbHostExists->setChecked(true);
        cbHost->setCurrentIndex(index);
        edFileName->setText(QString::fromUtf8(ini.ReadString(g, "DatabaseFilename", edFileName->text().toUtf8())));
    }
    chShutdownBefore->setChecked(boolKey("ShutdownBefore", false));
    chBringOnlineAfter->setChecked(boolKey("BringOnlineAfter", false));
    // rbUseLocal is enabled by HostChanged for the host chosen above, so the target has to be set
    // before this. If the utilities aren't available here, a template that wants local execution
    // goes through the service.
    if (ini.ReadInteger(g, "ExecutionMode", 0) == 0 && rbUseLocal->isEnabled())
        rbUseLocal->setChecked(true);
    else
        rbUseService->setChecked(true);
    chUseServiceManager->setChecked(boolKey("UseServiceMgr", false));
    const int store = ini.ReadInteger(g, "StoreMode", -1);
    // rbLocal opens only when rbUseLocal is checked, so the store mode has to be read after the
    // execution mode.
    if (store == 0 && rbLocal->isEnabled())
        rbLocal->setChecked(true);
    else if (store == 1)
        rbServer->setChecked(true);
    ReadTemplateBoxes(ini, g, RestoreOptionBoxes(this));
    cbPageSize->setCurrentText(QString::fromUtf8(ini.ReadString(g, "PageSize", "")));
    SetShutdownModeIndex(ini.ReadInteger(g, "ShutdownMode", 0));
    edShWait->setValue(ini.ReadInteger(g, "WaitInterval", 0));
    chRegister->setChecked(boolKey("RegisterAfter", chRegister->isChecked()));
    ReadIncrementalKeys(ini);
    ReadJournalAndDumpKeys(ini);
}

// The wizard deletes itself when it is closed, so the returned pointer is good only until then and
// the caller must not delete it.
TfmDatabaseRestore* ShowDatabaseRestoreWizard()
{
    auto* wizard = CreateForm<TfmDatabaseRestore>();
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    wizard->show();
    return wizard;
}

} // namespace harlock
