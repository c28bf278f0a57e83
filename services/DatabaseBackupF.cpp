/*
 * Runs a wizard that backs up one database and hands the user's choices to a service on a worker
 * thread. The free functions at the top work only from their arguments: they build the proposed
 * file name, expand macros, pack option bits and decide which backup kinds a server offers. A new
 * database or a fixed server identity leads to ApplyKinds, which fills Kinds, enables the matching
 * buttons and refreshes both the preferences page and the file name. At run time the thread picks
 * a service class from BackupType() and Kinds, and FillService then reads the widgets according to
 * that class. Templates store the same widgets by key, and reading one depends on the order in
 * which widgets enable each other.
 */
#include "services/DatabaseBackupF.h"

#include "services/ServiceTemplates.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/IniFiles.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/services/IFBackupServices.h"
#include "shell/CommonFunx.h"
#include "shell/controls/cxDvsEdit.h"
#include "shell/wizards/dnWInfoPanel.h"
#include "widgets/core/Controls.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>

namespace harlock {

// ---------------------------------------------------------------------------------------
// Names, macros, options, kinds

namespace {

// Accepts both separators, since a server path may follow another system's style than the client.
// Without a separator the result is -1, so adding 1 gives position 0 and the whole text counts as
// the file name.
int LastSeparator(const QString& path)
{
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

// Date and time texts without path separators.
QString FileSafeText(QString text)
{
    // Works on the by-value copy, so the caller's text stays as it was. A time such as 12:30
    // becomes 12.30.
    for (QChar& c : text)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            c = QLatin1Char('.');
    return text;
}

} // namespace

// Joins folder, database name without its extension, timestamp and backup extension. With
// StoreOnServer, kind 2 and Compress, /db/emp.fdb gives /db/emp, a dash, the stamp, then .ZFBK;
// without Compress the ending is .FBK.
QString DefaultBackupFileName(const TBackupNameParts& parts, const QDateTime& now)
{
    QString base;
    // A backup stored on the server keeps the full path of the database file, so it lands beside
    // the database. Otherwise only the file name part is taken over and put into a client folder.
    if (parts.StoreOnServer) {
        base = parts.DatabaseFile;
    } else {
        base = parts.BackupDir;
        if (base.isEmpty())
            base = parts.DocumentsFolder + QLatin1Char('/') + SafeFolderName(parts.ProductName);
        // The added separator follows the style of the folder: a backslash only if the folder has
        // backslashes and no slash. D:\backup gets a backslash, while a folder with neither or
        // both gets a slash.
        const QChar delimiter = base.contains(QLatin1Char('\\')) && !base.contains(QLatin1Char('/'))
                                    ? QLatin1Char('\\')
                                    : QLatin1Char('/');
        if (!base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\')))
            base += delimiter;
        base += parts.DatabaseFile.mid(LastSeparator(parts.DatabaseFile) + 1);
    }
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    // Cuts the extension only when the dot belongs to the file name. In /data.v2/emp the dot is at
    // 5 and the last separator at 8, so nothing is cut; with no dot at all, -1 is never greater
    // than the separator position.
    if (dot > LastSeparator(base))
        base.truncate(dot);
    const QString stamp = QLatin1Char('-') + FileTimestampText(now, QLatin1Char('-'));
    // Kind 1 gives GBK and any other value gives FBK, including the 0 that DatabaseChanged sets
    // for a database that is not connected.
    const QString extension = QString(parts.Compress ? QStringLiteral(".Z") : QStringLiteral(".")) +
                              (parts.ServerKind == 1 ? QStringLiteral("GBK") : QStringLiteral("FBK"));
    // Only the stamp is cleaned of separators; doing the same to the base would destroy its
    // folders.
    return base + FileSafeText(stamp) + extension;
}

// Replaces the three macros in any letter case with texts in the given locale. The caller passes
// the moment, so all three agree within one call.
QString ExpandBackupMacros(const QString& text, const QDateTime& now, const QLocale& locale)
{
    QString result = text;
    // The macro must be escaped because its brackets would otherwise form a character class:
    // [Date] would match single letters instead of the word. The values go through FileSafeText
    // first, so they hold no backslash that the replacement could take for a group reference.
    auto replace = [&result](const char* macro, const QString& value) {
        result.replace(QRegularExpression(QRegularExpression::escape(QString::fromLatin1(macro)),
                                          QRegularExpression::CaseInsensitiveOption),
                       value);
    };
    replace("[Timestamp]", FileSafeText(locale.toString(now, QLocale::ShortFormat)));
    replace("[Date]", FileSafeText(locale.toString(now.date(), QLocale::ShortFormat)));
    replace("[Time]", FileSafeText(locale.toString(now.time(), QLocale::LongFormat)));
    return result.trimmed();
}

// Packs the choices into one mask for the full backup. With Garbage set and everything else clear,
// the result is 0.
uint32_t BackupOptionBits(const TBackupOptionChoice& c)
{
    uint32_t bits = 0;
    if (c.IgnoreCheckSum)
        bits |= OptionBit(boIgnoreChecksums);
    if (c.IgnoreLimbo)
        bits |= OptionBit(boIgnoreLimbo);
    if (c.MetadataOnly)
        bits |= OptionBit(boMetadataOnly);
    // This choice is inverted: the service has a flag for skipping garbage collection, so the bit
    // is set when the box is clear.
    if (!c.Garbage)
        bits |= OptionBit(boNoGarbageCollection);
    if (c.OldMetaDescription)
        bits |= OptionBit(boOldMetadataDesc);
    if (c.NonTransportable)
        bits |= OptionBit(boNonTransportable);
    if (c.ConvertToTables)
        bits |= OptionBit(boConvertExtTables);
    return bits;
}

// Maps server kind (1 InterBase, 2 Firebird) and version to the offered backup kinds. Cases not
// named here, such as kind 0 or InterBase 7, keep the defaults of TBackupKinds.
TBackupKinds BackupKindsFor(int serverKind, double version, bool localUtilities, bool serverIsLocal)
{
    TBackupKinds kinds;
    // Absorbs rounding in a version held as a double: 1.9999999 plus eps exceeds 2.0 and counts as
    // 2.0, and likewise 5.9999999 does not count as below 6.0.
    constexpr double eps = 1e-6;
    if (serverKind == 2 && version + eps >= 2.0) {
        kinds.BackupMode = 2;
        // Firebird's incremental backup runs through a local utility against the database file, so
        // it needs both the utilities on this machine and a server on this machine.
        kinds.IncrementalEnabled = localUtilities && serverIsLocal;
    } else if (serverKind == 1 && version + eps >= 8.0) {
        kinds.BackupMode = 1;
        kinds.RefreshJournals = true;
        kinds.IncrementalEnabled = true;
        kinds.ArchiveEnabled = true;
    } else if (serverKind == 1 && version + eps < 6.0) {
        kinds.IBServicesDisabled = true;
    }
    return kinds;
}

// ---------------------------------------------------------------------------------------
// Thread

TDatabaseBackupThread::TDatabaseBackupThread(TfmDatabaseBackup* wizard, TProgressFrame* frame)
    : TServiceThread(wizard, frame)
{
}

// The cast holds because the constructor takes only a TfmDatabaseBackup and passes it on as the
// wizard.
TfmDatabaseBackup* TDatabaseBackupThread::Backup() const
{
    return static_cast<TfmDatabaseBackup*>(Wizard);
}

TCoreService* TDatabaseBackupThread::CreateService()
{
    // The choice is read once the wizard's run has started; it does not change meanwhile.
    switch (Backup()->BackupType()) {
    case TfmDatabaseBackup::btFull:
        return new TIFBackupService;
    default:
        // Incremental and archive backups share this branch; for InterBase one service class does
        // both, and FillService tells them apart by parameters. The cast gives the two pointer
        // types a common one, which the conditional operator needs.
        return Backup()->Kinds.BackupMode == 2 ? static_cast<TCoreService*>(new TFBIncrementalBackupService)
                                               : new TIBIncrementalBackupService;
    }
}

// Configures the service made by CreateService, recognising it by its dynamic type. Each path sets
// Filled as its last step, so an exception on the way leaves it untouched. The services get a
// plain pointer to DatabaseCopy, which this thread object keeps.
void TDatabaseBackupThread::FillService()
{
    TfmDatabaseBackup* w = Backup();
    if (!DatabaseCopy)
        throw Exception(LocalizeString(QStringLiteral("sNoDatabaseToBackup"),
                                       QStringLiteral("There is no database to back up.")));
    const QString user = w->edUserName->text().trimmed();
    // Unlike the user name, the password is not trimmed, since blanks may be part of it. An empty
    // field falls back to the password held by the database copy.
    QString password = w->edPassword->text();
    if (password.isEmpty())
        password = QString::fromUtf8(DatabaseCopy->GetPassword());
    // Macros are expanded here rather than when the name was typed, so the stamp shows when the
    // backup was prepared.
    const QString file = w->ExpandedFileName();

    if (auto* incremental = dynamic_cast<TFBIncrementalBackupService*>(Service)) {
        incremental->SetDatabase(DatabaseCopy.get());
        incremental->Level = w->edLevel->value();
        incremental->BackupFile = file;
        incremental->UserName = user;
        incremental->Password = password;
        incremental->DatabasePath = QString::fromUtf8(DatabaseCopy->GetName());
        incremental->SetBinDirectory(w->BinDirectory);
        Filled = true;
        return;
    }
    if (auto* ib = dynamic_cast<TIBIncrementalBackupService*>(Service)) {
        ib->SetDatabase(DatabaseCopy.get());
        // The folder and the flag must agree: the utilities' folder is passed only when the local
        // mode is chosen, and an empty one goes with the services.
        ib->SetBinDirectory(w->rbIBIncLocal->isChecked() ? w->BinDirectory : QString());
        ib->UseLocalUtility = w->rbIBIncLocal->isChecked();
        QStringList params{QStringLiteral("user_name=") + user, QStringLiteral("password=") + password};
        // An archive backup passes no file name, which is why ShowKindPage disables the file field
        // for it. The radio buttons choose between archiving the database and its journals.
        if (w->BackupType() == TfmDatabaseBackup::btArchive) {
            params << (w->rbDatabaseBackup->isChecked() ? QStringLiteral("archive_database=1")
                                                        : QStringLiteral("archive_journals=1"));
        } else {
            // An online dump names its target in old_file and always states the overwrite choice,
            // as 1 or 0.
            params << QStringLiteral("online_dump=1") << QStringLiteral("old_file=") + file
                   << (w->chOverwriteOldFile->isChecked() ? QStringLiteral("old_overwrite=1")
                                                          : QStringLiteral("old_overwrite=0"));
        }
        ib->SetParams(params);
        Filled = true;
        return;
    }
    // Only btFull gets this far, and for it CreateService returned a TIFBackupService, so no check
    // of the type is needed.
    auto* backup = static_cast<TIFBackupService*>(Service);
    backup->SetDatabase(DatabaseCopy.get());
    // Mode and wait are handed over only when a shutdown is wanted; otherwise the service keeps
    // its own defaults. Bringing the database online afterwards is a separate choice and is passed
    // either way.
    if (w->chShutdownBefore->isChecked()) {
        backup->ShutdownBefore = true;
        backup->ShutdownMode = TShutdownMode(w->ShutdownModeIndex());
        backup->ShutdownWait = w->edShWait->value();
    }
    backup->BringOnlineAfter = w->chBringOnlineAfter->isChecked();
    // A disabled radio button can still be checked, so both states are asked for before relying on
    // the local utilities.
    const bool local = w->rbUseLocal->isEnabled() && w->rbUseLocal->isChecked();
    backup->SetBinDirectory(local ? w->BinDirectory : QString());
    backup->SetParams({QStringLiteral("user_name=") + user, QStringLiteral("password=") + password});
    backup->SetBackupFile({file});
    backup->SetOptions(BackupOptionBits(w->OptionChoice()));
    backup->Compress = w->chCompress->isChecked();
    backup->UseLocalUtility = local;
    auto* db = qobject_cast<TIFDatabase*>(DatabaseCopy.get());
    // Applies to local utilities only: the service manager is used when the file is stored on the
    // server or when the database is reached by the Local protocol. The hidden chUseServiceManager
    // box plays no part here.
    backup->UseServiceManager = local && (w->rbServer->isChecked() || (db && db->GetProtocol() == Local));
    Filled = true;
}

// ---------------------------------------------------------------------------------------
// Wizard

TfmDatabaseBackup::TfmDatabaseBackup(QWidget* parent) : TfmIBServiceWizard(parent)
{
    SetWizardNames("fmDatabaseBackup", QStringLiteral("Backup Database"),
                   QStringLiteral("Backup Database"), QStringLiteral("document-save"),
                   QStringLiteral("bmt"));
    laWelcome->setText(QStringLiteral("Welcome to the Backup Database Wizard!\nThis wizard allows you to "
                                      "backup the specified database."));
    laWill->setText(QStringLiteral("Click \"Run\" to backup the specified databases."));
    SetPageComments(1, {QStringLiteral("Specify the database to backup"),
                        QStringLiteral("Specify the database backup options"),
                        QStringLiteral("Click \"Run\" to start backup")});

    QWidget* first = Page(1);
    auto* firstLayout = static_cast<QVBoxLayout*>(first->layout());
    rgBackupType = Named("rgBackupType", new QGroupBox(QStringLiteral(" Backup type "), first));
    auto* types = new QHBoxLayout(rgBackupType);
    rbFullBackup = NewNamedRadio(rgBackupType, "rbFullBackup", "Full backup");
    rbArchiveBackup = NewNamedRadio(rgBackupType, "rbArchiveBackup", "Archive backup");
    rbIncremantal = NewNamedRadio(rgBackupType, "rbIncremantal", "Incremental backup");
    rbFullBackup->setChecked(true);
    types->addWidget(rbFullBackup);
    types->addWidget(rbArchiveBackup);
    types->addWidget(rbIncremantal);

    gbBackupFile = Named("gbBackupFile", new QGroupBox(QStringLiteral(" Backup File "), first));
    auto* fileForm = new QFormLayout(gbBackupFile);
    edFileName = new TcxFilenameEdit(gbBackupFile, QStringLiteral("edFileName"));
    edFileName->SetKind(dkSave);
    edFileName->SetTitle(QStringLiteral("Browse"));
    edFileName->SetDefaultExt(QStringLiteral("gbk"));
    edFileName->SetFilter(QStringLiteral("InterBase Backup files (*.gbk)|*.gbk|InterBase Backup files "
                                         "(*.ibk)|*.ibk|Firebird Backup files (*.fbk)|*.fbk|All Files (*.*)|*.*"));
    edUserName = Named("edUserName", new QLineEdit(gbBackupFile));
    edPassword = Named("edPassword", new QLineEdit(gbBackupFile));
    edPassword->setEchoMode(QLineEdit::Password);
    fileForm->addRow(QStringLiteral("Backup file name"), edFileName);
    fileForm->addRow(QStringLiteral("User name"), edUserName);
    fileForm->addRow(QStringLiteral("Password"), edPassword);
    // The indexes count from the rows the base wizard already put on this page, so a change of its
    // layout moves these boxes.
    firstLayout->insertWidget(2, rgBackupType);
    firstLayout->insertWidget(3, gbBackupFile);

    // General preferences: the framework's page with store mode and compression.
    auto* prefs = static_cast<QVBoxLayout*>(tsPrefs->layout());
    gbStoreMode = Named("gbStoreMode", new QGroupBox(QStringLiteral(" Store mode "), tsPrefs));
    auto* store = new QHBoxLayout(gbStoreMode);
    rbLocal = NewNamedRadio(gbStoreMode, "rbLocal", "Local");
    rbServer = NewNamedRadio(gbStoreMode, "rbServer", "Server");
    rbServer->setChecked(true);
    // Storing locally depends on the local utilities, so the button stays disabled until
    // rbUseLocal is switched on.
    rbLocal->setEnabled(false);
    store->addWidget(rbLocal);
    store->addWidget(rbServer);
    chCompress = NewNamedCheck(tsPrefs, "chCompress", "Compression");
    chCompress->setEnabled(false);
    // gbExecutionMode is not created here; it is placed in this row to share the width equally
    // with the store mode.
    auto* row = new QHBoxLayout;
    row->addWidget(gbExecutionMode, 1);
    row->addWidget(gbStoreMode, 1);
    prefs->insertLayout(2, row);
    prefs->insertWidget(3, chCompress);
    // FillService derives this setting from store mode and protocol, so the user is not asked. The
    // box still exists because templates read and write it.
    chUseServiceManager->hide();

    tsIncrementalFB = new QWidget;
    tsIncrementalFB->setObjectName(QStringLiteral("tsIncrementalFB"));
    auto* fb = new QFormLayout(tsIncrementalFB);
    chAutoRenameFile = NewNamedCheck(tsIncrementalFB, "chAutoRenameFile", "Generate backup name");
    edLevel = Named("edLevel", new QSpinBox(tsIncrementalFB));
    edLevel->setRange(0, 2147483647);
    fb->addRow(chAutoRenameFile);
    fb->addRow(QStringLiteral("Backup level"), edLevel);
    pcPrefs->addWidget(tsIncrementalFB);

    // The page of the chosen kind takes it into its layout; until then it is the form's, hidden.
    rbIBIncExecMode =
        Named("rbIBIncExecMode", new QGroupBox(QStringLiteral(" Execution mode "), this));
    rbIBIncExecMode->hide();
    auto* ibModes = new QVBoxLayout(rbIBIncExecMode);
    rbIBIncLocal = NewNamedRadio(rbIBIncExecMode, "rbIBIncLocal", "Use local utilities");
    rbIBIncService = NewNamedRadio(rbIBIncExecMode, "rbIBIncService", "Use services");
    rbIBIncService->setChecked(true);
    ibModes->addWidget(rbIBIncLocal);
    ibModes->addWidget(rbIBIncService);

    tsIncrementalIB = new QWidget;
    tsIncrementalIB->setObjectName(QStringLiteral("tsIncrementalIB"));
    auto* ib = new QVBoxLayout(tsIncrementalIB);
    chOverwriteOldFile = NewNamedCheck(tsIncrementalIB, "chOverwriteOldFile", "Overwrite old file");
    chOverwriteOldFile->setToolTip(QStringLiteral("Indicates the current online dump files should be deleted "
                                                  "and a full database dump executed"));
    ib->addWidget(chOverwriteOldFile);
    ib->addStretch(1);
    pcPrefs->addWidget(tsIncrementalIB);

    tsArchiveBackupIB = new QWidget;
    tsArchiveBackupIB->setObjectName(QStringLiteral("tsArchiveBackupIB"));
    auto* archive = new QVBoxLayout(tsArchiveBackupIB);
    auto* gbArchiveBackupType = new QGroupBox(QStringLiteral(" Archive Backup Type"), tsArchiveBackupIB);
    auto* archiveTypes = new QVBoxLayout(gbArchiveBackupType);
    rbDatabaseBackup = NewNamedRadio(gbArchiveBackupType, "rbDatabaseBackup", "Database backup");
    rbJournalsBackup = NewNamedRadio(gbArchiveBackupType, "rbJournalsBackup", "Journals backup");
    rbDatabaseBackup->setChecked(true);
    archiveTypes->addWidget(rbDatabaseBackup);
    archiveTypes->addWidget(rbJournalsBackup);
    archive->addWidget(gbArchiveBackupType);
    archive->addStretch(1);
    pcPrefs->addWidget(tsArchiveBackupIB);

    gbGeneral = Named("gbGeneral", new QGroupBox(QStringLiteral(" General "), tsOption));
    auto* general = new QGridLayout(gbGeneral);
    chIgnoreCheckSum = NewNamedCheck(gbGeneral, "chIgnoreCheckSum", "Ignore check sum");
    chIgnoreLimbo = NewNamedCheck(gbGeneral, "chIgnoreLimbo", "Ignore transaction in &Limbo");
    chMetadataOnly = NewNamedCheck(gbGeneral, "chMetadataOnly", "Backup &metadata only");
    chGarbage = NewNamedCheck(gbGeneral, "chGarbage", "&Garbage collection");
    chGarbage->setChecked(true);
    chOldMetaDescription = NewNamedCheck(gbGeneral, "chOldMetaDescription", "&Old metadata description");
    chConvertToTables = NewNamedCheck(gbGeneral, "chConvertToTables", "Convert to &tables");
    cbFormat = Named("cbFormat", new QComboBox(gbGeneral));
    // The order matters: OptionChoice takes index 1 as non-transportable, and templates store the
    // index.
    cbFormat->addItems({QStringLiteral("Transportable"), QStringLiteral("Non-Transportable")});
    // Two columns of three boxes. The second loop leaves r at 3, which puts the format row right
    // below them.
    int r = 0;
    for (QCheckBox* box : {chIgnoreCheckSum, chIgnoreLimbo, chMetadataOnly})
        general->addWidget(box, r++, 0);
    r = 0;
    for (QCheckBox* box : {chGarbage, chOldMetaDescription, chConvertToTables})
        general->addWidget(box, r++, 1);
    auto* laFormat = new QLabel(QStringLiteral("&Format"), gbGeneral);
    laFormat->setBuddy(cbFormat);
    general->addWidget(laFormat, r, 0);
    general->addWidget(cbFormat, r, 1);
    static_cast<QVBoxLayout*>(tsOption->layout())->insertWidget(0, gbGeneral);

    // Signals are connected after the widgets are built, so the initial setChecked calls above
    // trigger none of these handlers.
    auto regenerate = [this] { GenerateFileName(); };
    // Switching radio buttons fires toggled twice, once for the button going off and once for the
    // one going on. Reacting only to the latter shows the page once, with the new kind already in
    // effect.
    connect(rbFullBackup, &QRadioButton::toggled, this, [this](bool on) { if (on) ShowKindPage(); });
    connect(rbIncremantal, &QRadioButton::toggled, this, [this](bool on) { if (on) ShowKindPage(); });
    connect(rbArchiveBackup, &QRadioButton::toggled, this, [this](bool on) { if (on) ShowKindPage(); });
    connect(rbUseLocal, &QRadioButton::toggled, this, [this](bool on) {
        rbLocal->setEnabled(on);
        // Without local utilities the file can only be stored on the server. If rbServer was
        // already checked nothing toggles, so the name is regenerated explicitly below.
        if (!on)
            rbServer->setChecked(true);
        GenerateFileName();
    });
    connect(rbLocal, &QRadioButton::toggled, this, regenerate);
    connect(chCompress, &QCheckBox::toggled, this, regenerate);
    connect(chAutoRenameFile, &QCheckBox::toggled, this, [this](bool on) {
        edFileName->setEnabled(!on);
        UpdateButtons();
    });
    // Qt sends textEdited for typing but not for setText, so a generated name does not count as
    // the user's own. Once the flag is set, GenerateFileName leaves the text alone.
    connect(edFileName, &QLineEdit::textEdited, this, [this] { FileNameEdited = true; });
    connect(edFileName, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
}

TfmDatabaseBackup::~TfmDatabaseBackup() = default;

// Does nothing on a second call. The edit flag is cleared last, so the wizard starts with a name
// it may still regenerate.
void TfmDatabaseBackup::AfterConstruction()
{
    if (IsConstructed())
        return;
    TfmIBServiceWizard::AfterConstruction();
    rbFullBackup->setChecked(true);
    ShowKindPage();
    FileNameEdited = false;
}

QByteArray TfmDatabaseBackup::TemplateProduct() const
{
    return kBackupTemplateProduct;
}

QString TfmDatabaseBackup::GetWindowText() const
{
    return LocalizeString(QStringLiteral("sBackupWizard"), QStringLiteral("Backup Database Wizard"));
}

TServiceThread* TfmDatabaseBackup::CreateServiceThread()
{
    return new TDatabaseBackupThread(this, ProgressFrame);
}

bool TfmDatabaseBackup::UtilityExists(const QString& binDirectory) const
{
    return UtilityInFolder(binDirectory, {"gbak"});
}

bool TfmDatabaseBackup::CanGoNext() const
{
    if (!TfmIBServiceWizard::CanGoNext())
        return false;
    // The extra demands concern page 1 only, where database, file and credentials are chosen; the
    // other pages follow the base wizard's rule.
    if (ActivePageIndex() != 1)
        return true;
    // An empty name is accepted only for an incremental backup that generates its own.
    const bool named = !edFileName->text().trimmed().isEmpty() ||
                       (BackupType() == btIncremental && chAutoRenameFile->isChecked());
    // At least one execution mode must be available, or nothing could carry out the backup.
    return GetDatabase() && named && (rbUseLocal->isEnabled() || rbUseService->isEnabled());
}

// A checked but disabled button does not count, so a kind the server does not offer reads as a
// full backup.
TfmDatabaseBackup::TBackupType TfmDatabaseBackup::BackupType() const
{
    if (rbIncremantal->isChecked() && rbIncremantal->isEnabled())
        return btIncremental;
    if (rbArchiveBackup->isChecked() && rbArchiveBackup->isEnabled())
        return btArchive;
    return btFull;
}

// Pins kind, version and locality: once FIdentityFixed is set, DatabaseChanged no longer replaces
// them with those of the selected database.
void TfmDatabaseBackup::SetServerIdentity(int serverKind, double version, bool serverIsLocal)
{
    FIdentityFixed = true;
    ServerKind = serverKind;
    ServerVersion = version;
    ServerIsLocal = serverIsLocal;
    ApplyKinds();
}

// Takes identity, user and password from the newly selected database, then adapts the wizard to
// them. Without a database everything stays as it was.
void TfmDatabaseBackup::DatabaseChanged()
{
    TIFDatabase* db = IFDatabase();
    if (!db)
        return;
    if (!FIdentityFixed) {
        // Known without a server round trip only for a connected database.
        ServerKind = db->GetConnected() ? db->GetServerKind() : 0;
        // A database that is not connected gets kind 0 and version 0, for which BackupKindsFor
        // returns its defaults.
        ServerVersion = db->GetConnected() ? db->GetServerVersion() : 0;
        TIFHost* host = HostOf(db);
        // Without a host object, locality is judged from the host name of the database.
        ServerIsLocal = host ? host->IsLocalServer() : IsLocalHost(QString::fromUtf8(db->GetHost()));
    }
    edUserName->setText(QString::fromUtf8(db->GetLogin()).toUpper());
    edPassword->setText(QString::fromUtf8(db->GetPassword()));
    ApplyKinds();
}

// Brings the buttons in line with server and utilities. Enabled states come first, then checked
// states are corrected, and page and file name follow, since both depend on the result.
void TfmDatabaseBackup::ApplyKinds()
{
    rbIBIncLocal->setEnabled(rbUseLocal->isEnabled());
    // Disabling a radio button does not uncheck it, so the choice is moved to the services by
    // hand.
    if (!rbIBIncLocal->isEnabled())
        rbIBIncService->setChecked(true);
    Kinds = BackupKindsFor(ServerKind, ServerVersion, rbUseLocal->isEnabled(), ServerIsLocal);
    rbIncremantal->setEnabled(Kinds.IncrementalEnabled);
    rbArchiveBackup->setEnabled(Kinds.ArchiveEnabled);
    rbIBIncService->setEnabled(!Kinds.IBServicesDisabled);
    // InterBase below 6.0 has the services mode switched off, leaving the local utilities as the
    // choice.
    if (Kinds.IBServicesDisabled)
        rbIBIncLocal->setChecked(true);
    rbLocal->setEnabled(rbUseLocal->isChecked() && rbUseLocal->isEnabled());
    // Each pass returns the store mode to the server, dropping an earlier local choice.
    rbServer->setChecked(true);
    // A kind picked for the previous server may just have been disabled; the selection then falls
    // back to a full backup.
    if ((rbIncremantal->isChecked() && !rbIncremantal->isEnabled()) ||
        (rbArchiveBackup->isChecked() && !rbArchiveBackup->isEnabled()))
        rbFullBackup->setChecked(true);
    // Called directly because the lines above may have toggled nothing, and then no handler has
    // refreshed the page.
    ShowKindPage();
    GenerateFileName();
}

// Shows the preferences page of the current kind. Both InterBase pages share the single box
// rbIBIncExecMode, which moves into the page being shown, so its choice carries over between them.
void TfmDatabaseBackup::ShowKindPage()
{
    const TBackupType type = BackupType();
    if (type == btIncremental && Kinds.BackupMode == 1) {
        tsIncrementalIB->layout()->addWidget(rbIBIncExecMode);
        pcPrefs->setCurrentWidget(tsIncrementalIB);
    } else if (type == btIncremental) {
        pcPrefs->setCurrentWidget(tsIncrementalFB);
    } else if (type == btArchive) {
        static_cast<QVBoxLayout*>(tsArchiveBackupIB->layout())->insertWidget(0, rbIBIncExecMode);
        pcPrefs->setCurrentWidget(tsArchiveBackupIB);
    } else {
        pcPrefs->setCurrentWidget(tsPrefs);
    }
    // The constructor hid the box explicitly, so adding it to a layout does not show it; this line
    // does, and hides it again for a full backup or another server.
    rbIBIncExecMode->setVisible(type != btFull && Kinds.BackupMode == 1);
    // The field is locked when its text is not used: for an archive backup, and for an incremental
    // one that generates its name.
    edFileName->setEnabled(type != btArchive && !(type == btIncremental && chAutoRenameFile->isChecked()));
    SetTabVisible(2, type == btFull);
    UpdateButtons();
}

// Updates the compression box every time, but replaces the file name only while the user has not
// typed one and a database is selected.
void TfmDatabaseBackup::GenerateFileName()
{
    // Compression is offered when the file is stored locally or the server runs on this machine.
    const bool browse = rbLocal->isChecked() || ServerIsLocal;
    chCompress->setEnabled(browse);
    // Clearing a checked box fires toggled and so calls this method again. The nested call finds
    // the box already clear, so the recursion ends there.
    if (!browse)
        chCompress->setChecked(false);
    if (FileNameEdited || FGenerating)
        return;
    TIFDatabase* db = IFDatabase();
    if (!db)
        return;
    FGenerating = true;
    TBackupNameParts parts;
    parts.DatabaseFile = QString::fromUtf8(db->GetName());
    parts.StoreOnServer = rbServer->isChecked();
    parts.BackupDir = QString::fromUtf8(db->BackupDir);
    parts.DocumentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    parts.ProductName = QCoreApplication::applicationName();
    parts.ServerKind = ServerKind;
    parts.Compress = chCompress->isChecked();
    edFileName->setText(DefaultBackupFileName(parts, Clock()));
    FGenerating = false;
}

// Reads the clock on every call, so two calls may return different names when the text holds a
// macro.
QString TfmDatabaseBackup::ExpandedFileName() const
{
    return ExpandBackupMacros(edFileName->text(), Clock(), Locale);
}

TBackupOptionChoice TfmDatabaseBackup::OptionChoice() const
{
    TBackupOptionChoice c;
    c.IgnoreCheckSum = chIgnoreCheckSum->isChecked();
    c.IgnoreLimbo = chIgnoreLimbo->isChecked();
    c.MetadataOnly = chMetadataOnly->isChecked();
    c.Garbage = chGarbage->isChecked();
    c.OldMetaDescription = chOldMetaDescription->isChecked();
    c.ConvertToTables = chConvertToTables->isChecked();
    c.NonTransportable = cbFormat->currentIndex() == 1;
    return c;
}

// Asking for btFull or for a kind that is disabled leaves the checked button alone. The page is
// refreshed either way, because nothing may have toggled.
void TfmDatabaseBackup::SelectKind(TBackupType kind)
{
    if (kind == btIncremental && rbIncremantal->isEnabled())
        rbIncremantal->setChecked(true);
    else if (kind == btArchive && rbArchiveBackup->isEnabled())
        rbArchiveBackup->setChecked(true);
    ShowKindPage();
}

namespace {

// The boxes of the general options, in the order a template holds them.
std::vector<TTemplateBox> GeneralBoxes(const TfmDatabaseBackup* w)
{
    // Writing and reading templates both use this list, which keeps each box tied to the same key
    // on both sides.
    return {{w->chIgnoreCheckSum, "IgnoreCheckSum"},
            {w->chIgnoreLimbo, "IgnoreLimbo"},
            {w->chMetadataOnly, "MetadataOnly"},
            {w->chGarbage, "Garbage"},
            {w->chOldMetaDescription, "OldMetaDescription"},
            {w->chConvertToTables, "ConvertToTables"}};
}

} // namespace

// Saves the state of the widgets, whether or not they are enabled. The password is left out on
// purpose; the keys and numbers must match those in ReadTemplateKeys.
void TfmDatabaseBackup::WriteTemplateKeys(TMemIniFile& ini)
{
    const QByteArray g = "General";
    ini.WriteString(g, "Database", cbDatabase->currentText().toUtf8());
    ini.WriteString(g, "BackupFileName", edFileName->text().toUtf8());
    ini.WriteString(g, "Username", edUserName->text().toUtf8());
    WriteTemplateBoxes(ini, g, GeneralBoxes(this));
    ini.WriteInteger(g, "Format", cbFormat->currentIndex());
    ini.WriteString(g, "Compress", TemplateBool(chCompress->isChecked()));
    ini.WriteString(g, "ShutdownBefore", TemplateBool(chShutdownBefore->isChecked()));
    ini.WriteString(g, "BringOnlineAfter", TemplateBool(chBringOnlineAfter->isChecked()));
    // Stored as 0 for full, 1 for incremental and 2 for archive, the same numbers the switch in
    // ReadTemplateKeys expects.
    ini.WriteInteger(g, "BackupType", rbIncremantal->isChecked() ? 1 : rbArchiveBackup->isChecked() ? 2 : 0);
    ini.WriteString(g, "OWOldFile", TemplateBool(chOverwriteOldFile->isChecked()));
    ini.WriteInteger(g, "IBExecutionMode", rbIBIncService->isChecked() ? 1 : 0);
    ini.WriteInteger(g, "ExecutionMode", rbUseService->isChecked() ? 1 : 0);
    // Writes -1 when neither button is checked; the reader then leaves the store mode unchanged.
    ini.WriteInteger(g, "StoreMode", rbLocal->isChecked() ? 0 : rbServer->isChecked() ? 1 : -1);
    ini.WriteString(g, "UseServiceMgr", TemplateBool(chUseServiceManager->isChecked()));
    ini.WriteString(g, "GenerateName", TemplateBool(chAutoRenameFile->isChecked()));
    ini.WriteInteger(g, "BackupLevel", edLevel->value());
    // The spelling of this key is part of the template format: the reader looks for the same text,
    // and saved templates contain it.
    ini.WriteInteger(g, "AcriveBackupType", rbJournalsBackup->isChecked() ? 1 : 0);
    ini.WriteInteger(g, "ShutdownMode", ShutdownModeIndex());
    ini.WriteInteger(g, "WaitInterval", edShWait->value());
}

// Restores the widgets in dependency order: database first, then kind and execution mode, then
// store mode, and the file name at the end. Missing keys get the default given with each read.
void TfmDatabaseBackup::ReadTemplateKeys(TMemIniFile& ini)
{
    const QByteArray g = "General";
    auto boolKey = [&](const char* ident, bool current) { return ReadTemplateBool(ini, g, ident, current); };
    ReadTemplateBoxes(ini, g, GeneralBoxes(this));
    // Clamps the stored index to the two entries of the box, so a value of 5 selects index 1.
    cbFormat->setCurrentIndex(qBound(0, ini.ReadInteger(g, "Format", cbFormat->currentIndex()), 1));

    const QString database = QString::fromUtf8(ini.ReadString(g, "Database", cbDatabase->currentText().toUtf8()));
    // The database has to be selected before the keys below, since it decides which buttons are
    // enabled. An unknown caption throws, and the rest of the template is not applied.
    if (!SelectDatabaseByCaption(database))
        throw Exception(LocalizeString(QStringLiteral("sUnknownDatabaseInTemplate"),
                                       QStringLiteral("Unknown database name '%s' in the template file."))
                            .replace(QStringLiteral("%s"), database));
    // DatabaseChanged fills user and password from the database, so the template's values can only
    // be set after the selection.
    edUserName->setText(QString::fromUtf8(ini.ReadString(g, "Username", edUserName->text().toUtf8())));
    // A password of an older template is still read; none is ever written.
    if (ini.ValueExists(g, "Password"))
        edPassword->setText(QString::fromUtf8(ini.ReadString(g, "Password", {})));
    chShutdownBefore->setChecked(boolKey("ShutdownBefore", false));
    chBringOnlineAfter->setChecked(boolKey("BringOnlineAfter", false));
    // A missing key means a full backup; an unknown number leaves the current kind. A kind the
    // server does not offer is corrected further down.
    switch (ini.ReadInteger(g, "BackupType", 0)) {
    case 0:
        rbFullBackup->setChecked(true);
        break;
    case 1:
        rbIncremantal->setChecked(true);
        break;
    case 2:
        rbArchiveBackup->setChecked(true);
        break;
    default:
        break;
    }
    chOverwriteOldFile->setChecked(boolKey("OWOldFile", false));
    // A nonzero value asks for services, and so does a machine without local utilities. A missing
    // key reads as 0 and prefers the local utilities.
    if (ini.ReadInteger(g, "ExecutionMode", 0) != 0 || !rbUseLocal->isEnabled())
        rbUseService->setChecked(rbUseService->isEnabled());
    else
        rbUseLocal->setChecked(true);
    (ini.ReadInteger(g, "IBExecutionMode", 0) != 0 && rbIBIncService->isEnabled() ? rbIBIncService : rbIBIncLocal)
        ->setChecked(true);
    // The choice above may have landed on the local button although it is disabled; the services
    // take over if they are available.
    if (!rbIBIncLocal->isEnabled() && rbIBIncService->isEnabled())
        rbIBIncService->setChecked(true);
    // Must follow the execution mode, because checking rbUseLocal is what enables rbLocal. A
    // missing key reads as -1 and changes nothing.
    switch (ini.ReadInteger(g, "StoreMode", -1)) {
    case 0:
        if (rbLocal->isEnabled())
            rbLocal->setChecked(true);
        break;
    case 1:
        rbServer->setChecked(true);
        break;
    default:
        break;
    }
    chUseServiceManager->setChecked(boolKey("UseServiceMgr", false));
    // Unlike the other flags, this one is on when the key is missing.
    chAutoRenameFile->setChecked(boolKey("GenerateName", true));
    edLevel->setValue(ini.ReadInteger(g, "BackupLevel", 0));
    (ini.ReadInteger(g, "AcriveBackupType", 0) != 0 ? rbJournalsBackup : rbDatabaseBackup)->setChecked(true);
    SetShutdownModeIndex(ini.ReadInteger(g, "ShutdownMode", 0));
    edShWait->setValue(ini.ReadInteger(g, "WaitInterval", 0));
    // The template may come from a server with other abilities, so a kind that is disabled here
    // becomes a full backup.
    if ((rbIncremantal->isChecked() && !rbIncremantal->isEnabled()) ||
        (rbArchiveBackup->isChecked() && !rbArchiveBackup->isEnabled()))
        rbFullBackup->setChecked(true);
    // Set last because the handlers triggered above may regenerate the name. Without the key the
    // present text is kept, and the flag then protects it from later regeneration.
    const QString file = QString::fromUtf8(ini.ReadString(g, "BackupFileName", edFileName->text().toUtf8()));
    edFileName->setText(file);
    FileNameEdited = true;
    ShowKindPage();
}

// Opens a wizard for the database, or for the first one listed when none is given. The window
// deletes itself on closing, so the returned pointer must not be used after that.
TfmDatabaseBackup* ShowDatabaseBackupWizard(TMetaDatabase* database, int kind)
{
    auto* wizard = CreateForm<TfmDatabaseBackup>();
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    if (database)
        wizard->SetDatabase(database);
    else if (wizard->cbDatabase->count() > 0)
        wizard->cbDatabase->setCurrentIndex(0);
    // Comes after the database is set, because SelectKind accepts only kinds that are enabled for
    // it. The number is cast directly to TBackupType, so callers must pass one of its values.
    wizard->SelectKind(TfmDatabaseBackup::TBackupType(kind));
    wizard->show();
    return wizard;
}

} // namespace harlock
