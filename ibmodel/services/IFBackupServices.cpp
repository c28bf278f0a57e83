/*
 * Runs backup and restore jobs for Firebird and InterBase, either through the server or through
 * the command line tools gbak, gfix and nbackup. A job turns its fields, option bits and
 * "file=length" lines into an argument list in GetCommandLine, or starts a service component or an
 * attachment instead. Hooks before and after the run record state, write monitor lines and, when a
 * job is stopped, clear away what it left half done. A zipped backup keeps the name of the plain
 * one, so the full restore tests the file itself and extracts it to a temporary neighbour first.
 * The stop code relies on what was noted before the start, so the order of these hooks matters.
 */
#include "ibmodel/services/IFBackupServices.h"

#include "foundation/util/ZipFile.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/TolvServerIdent.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibErrors.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

namespace harlock {

namespace {

// Turns the byte strings of the metadata objects into QString, reading them as UTF-8.
QString Wide(const QByteArray& text)
{
    return QString::fromUtf8(text);
}

// Gives the alias in double quotes for titles. With no database bound the result is just the two
// quotes, so callers need no null test.
QString QuotedAlias(const TCoreService& service)
{
    const QString alias = service.Database ? Wide(service.Database->GetAlias()).trimmed() : QString();
    return QLatin1Char('"') + alias + QLatin1Char('"');
}

// "file[=length]" lines as gbak arguments: each file, then its length when given.
QStringList FileLineArgs(const QStringList& lines)
{
    // Blank lines yield nothing. "a.fbk=2048" yields "a.fbk" and "2048", while "a.fbk" yields one
    // argument, so the result can be longer than the list of lines.
    QStringList args;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        // The last "=" is taken, and the text after it counts as a length only when it is an
        // unsigned number. For "x=y.fbk" the tail "y.fbk" is no number, so the whole line stays
        // the file name.
        const qsizetype eq = line.lastIndexOf(QLatin1Char('='));
        bool ok = false;
        const QString length = eq > 0 ? line.mid(eq + 1).trimmed() : QString();
        length.toUInt(&ok);
        args << (ok ? line.left(eq) : line).trimmed();
        if (ok)
            args << length;
    }
    return args;
}

// Goes through FileLineArgs so that a length is split off: "a.fbk=2048" gives "a.fbk", a path that
// can be used for file operations. An empty list, or one of blank lines, gives an empty string.
QString FirstFile(const QStringList& lines)
{
    const QStringList args = FileLineArgs(lines);
    return args.isEmpty() ? QString() : args.first();
}

} // namespace

// ---------------------------------------------------------------- backup

QString TIFBackupService::TargetFile() const
{
    return FirstFile(FComponent->BackupFile);
}

void TIFBackupService::SetDatabase(TMetaDatabase* database)
{
    // The base call goes first because QuotedAlias reads the service's Database for the title.
    TIFDBBasedService::SetDatabase(database);
    SetTitle(LookupText(QStringLiteral("sBackupTitle"), QStringLiteral("Backup ")) +
             QuotedAlias(*this));
}

QString TIFBackupService::GetResultMessage()
{
    return LookupText(QStringLiteral("sBackupComplete"), QStringLiteral("Backup complete"));
}

int32_t TIFBackupService::GetProgressRange()
{
    return Compress ? 6 : 5;
}

QStringList TIFBackupService::GetCommandLine()
{
    // The position in this table is the option's bit number, so entries must keep their order.
    // With bits 0 and 2 set, the loop below adds -ignore and -meta_data.
    static const char* const switches[] = {"-ignore", "-limbo", "-meta_data", "-garbage_collect",
                                           "-old_descriptions", "-nt", "-convert"};
    QStringList args{QStringLiteral("-b")};
    const QStringList files = FileLineArgs(FComponent->BackupFile);
    QStringList fileArgs = BuildFileArgs(DatabaseName().trimmed(),
                                         files.isEmpty() ? QString() : files.first(), true);
    // The first file goes through BuildFileArgs together with the database. The rest follows as it
    // stands, lengths included: "a=100" and "b" give the first file a, then 100 and b.
    args << fileArgs << files.mid(1);
    for (int bit = 0; bit < int(std::size(switches)); ++bit)
        if (Options() & OptionBit(bit))
            args << QLatin1String(switches[bit]);
    args << BuildAuthArgs(true) << QStringLiteral("-verify");
    // gbak expects the name of an encryption key after -encrypt, so the database must hold a key
    // called BACKUPKEY when the sep parameter is set.
    if (!ParamValue(QStringLiteral("sep")).isEmpty())
        args << QStringLiteral("-encrypt") << QStringLiteral("BACKUPKEY");
    return args;
}

void TIFBackupService::StartService()
{
    // The mark has to be taken before the service starts, since it stands for the state before the
    // job. When gbak goes through the service manager, BeforeUtilityStart does the same.
    MarkBeforeStart();
    FComponent->ServiceStart();
}

void TIFBackupService::BeforeUtilityStart()
{
    FTargetExisted = QFile::exists(TargetFile());
    if (UseServiceManager)
        MarkBeforeStart();
}

void TIFBackupService::AfterUtilityStopped()
{
    if (UseServiceManager) {
        // The server goes on with a job whose client has gone: end its attachment.
        try {
            // A failure to end the attachments is posted as a message and does not leave this
            // method, so the watcher is still released and a local file still removed.
            KillJobAttachments();
        } catch (const Exception& e) {
            PostMessage(e.Message(), smDetail);
        }
        FWatcher.reset();
        // On a remote server the path belongs to the server's file system. Removing it here could
        // hit an unrelated local file of the same name.
        if (!IsLocalServer())
            return;
    }
    // gbak wrote the file on this computer; what is there now is partial.
    QFile::remove(TargetFile());
}

// Lets the base class stop the job and uses its EServiceStopped as the sign that it did. The
// exception is passed on after the clean-up, so the caller still sees the job as stopped; other
// exceptions go through without touching the file.
void TIFBackupService::StopServiceJob()
{
    try {
        TIFDBBasedService::StopServiceJob();
    } catch (const EServiceStopped&) {
        // The server leaves the partial file behind: remove it where this computer reaches it.
        if (IsLocalServer())
            QFile::remove(TargetFile());
        throw;
    }
}

// Replaces the finished backup by a zip archive of the same name. The archive is first written
// beside it with "~" appended, so the plain backup stays whole until the archive is complete.
// Needs the file to be reachable from this computer and returns quietly when it is not, as with a
// backup written on a remote server.
void TIFBackupService::CompressBackup()
{
    const QString file = TargetFile();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    PostMessage(LookupText(QStringLiteral("sCompressStarted"),
                           QStringLiteral("File compression started...")),
                smDetail);
    const QString archive = file + QLatin1Char('~');
    try {
        ZipSingleFile(file, archive);
    } catch (const EZipError& e) {
        // Zip errors are rethrown as EServiceError, the type this class uses for its own failures.
        throw EServiceError(e.Message());
    }
    PostMessage(LookupText(QStringLiteral("sCompressComplete"),
                           QStringLiteral("File compression completed")),
                smDetail);
    if (!QFile::exists(archive))
        return;
    // Replace the backup by the archive under the same name.
    if (!QFile::remove(file)) {
        // The backup could not be removed, so it remains the valid result and the archive is
        // dropped rather than left as a second copy.
        QFile::remove(archive);
        throw EServiceError(QStringLiteral("Cannot replace %1 by its archive").arg(file));
    }
    // The backup is already gone at this point, so the archive is the one remaining copy. If the
    // rename fails, a copy is tried, and the archive is deleted once that has succeeded; if the
    // copy fails too, the data stays under the "~" name.
    if (!QFile::rename(archive, file)) {
        if (!QFile::copy(archive, file))
            throw EServiceError(QStringLiteral("Cannot write the archive %1").arg(file));
        QFile::remove(archive);
    }
}

void TIFBackupService::Execute()
{
    // An exception from the base run leaves this method at once, so a failed or stopped backup is
    // not compressed.
    TIFDBBasedService::Execute();
    FWatcher.reset();
    if (Compress)
        CompressBackup();
}

void TIFBackupService::DoError(const Exception& error)
{
    TIFDBBasedService::DoError(error);
    // Adds the failure to the service monitor, after the base class has handled it.
    WriteServiceFailureToMonitor(this, error);
}

// ---------------------------------------------------------------- restore

bool TIFRestoreService::IsUtilityAvailable() const
{
    // Besides the utility itself, a bound host or database is required.
    return TProcessService::IsUtilityAvailable() && (Host() || Database);
}

QString TIFRestoreService::TargetDatabase() const
{
    // Gives the first line as the target, or an empty string when no line is set. Callers treat
    // the empty string as no target.
    return FComponent->DatabaseName.isEmpty() ? QString()
                                              : FComponent->DatabaseName.first().trimmed();
}

QString TIFRestoreService::GetResultMessage()
{
    return LookupText(QStringLiteral("sRestoreComplete"), QStringLiteral("Restore complete"));
}

QStringList TIFRestoreService::GetCommandLine()
{
    // As in the backup, the index in this table is the option's bit number. Index 4 is
    // -replace_database and index 5 is -create_database, the two options tested below.
    static const char* const switches[] = {
        "-inactive",     "-kill",          "-no_validity", "-one_at_a_time", "-replace_database",
        "-create_database", "-use_all_space", "-validate",    "-meta_data"};
    // Works on a copy, so the default added below affects this command line and not the
    // component's stored options.
    uint32_t options = Options();
    // gbak restores only when told to create or replace.
    if (!(options & (OptionBit(roReplace) | OptionBit(roCreateNewDB))))
        options |= OptionBit(roCreateNewDB);
    const QStringList files = FileLineArgs(FComponent->BackupFile);
    // Several backup files come one after another before the database.
    QStringList args =
        BuildFileArgs(files.isEmpty() ? QString() : files.first(), TargetDatabase(), false);
    // Inserting before the last argument keeps the database at the end and the files in order:
    // from a and db, adding b and then c gives a, b, db and then a, b, c, db.
    for (qsizetype i = 1; i < files.size(); ++i)
        args.insert(args.size() - 1, files[i]);
    for (int bit = 0; bit < int(std::size(switches)); ++bit)
        if (options & OptionBit(bit))
            args << QLatin1String(switches[bit]);
    if (PageSize() > 0)
        args << QStringLiteral("-page_size") << QString::number(PageSize());
    args << BuildAuthArgs(true) << QStringLiteral("-verify");
    return args;
}

// Tells whether StartService will open the backup here and stream it to the service. The local
// utility reads the file by itself, so that case is excluded.
bool TIFRestoreService::FeedsStdin() const
{
    if (!FeedReadableFile || UsesLocalUtility() || !IsLocalServer())
        return false;
    const QStringList files = FileLineArgs(FComponent->BackupFile);
    // Exactly one argument is required, which also rules out a single line with a length:
    // "a.fbk=2048" becomes two arguments and is not fed.
    return files.size() == 1 && QFileInfo(files.first()).isReadable() &&
           QFileInfo(files.first()).isFile();
}

void TIFRestoreService::StartService()
{
    // The component holds a plain pointer to the file owned by FStdin, so the pointer is cleared
    // before the file is destroyed. A source left from an earlier run would otherwise dangle.
    FComponent->StdinSource = nullptr;
    FStdin.reset();
    if (FeedsStdin()) {
        FStdin = std::make_unique<QFile>(FirstFile(FComponent->BackupFile));
        // The file is opened before the service starts, so an unreadable backup ends the job
        // without a restore being started on the server.
        if (!FStdin->open(QIODevice::ReadOnly))
            throw EServiceError(QStringLiteral("Cannot read %1: %2")
                                    .arg(FStdin->fileName(), FStdin->errorString()));
        FComponent->StdinSource = FStdin.get();
    }
    FComponent->ServiceStart();
}

// Removes the unfinished target of a stopped restore by attaching to it and dropping it. The
// server may still hold the database, so the attempt is repeated for up to five seconds; with 100
// ms between tries that is about fifty attempts at most. If none succeeds and the server is local,
// the file itself is deleted.
void TIFRestoreService::DropPartialDatabase()
{
    const QString target = TargetDatabase();
    if (target.isEmpty())
        return;
    // The attachment takes over the job's own login. Parameters without a value are left out and
    // not sent as empty ones.
    QStringList params;
    for (const char* name : {"user_name", "password", "sql_role_name"}) {
        const QString value = ParamValue(QLatin1String(name));
        if (!value.isEmpty())
            params << QLatin1String(name) + QLatin1Char('=') + value;
    }
    // The server lets the half-restored database go once the restore has ended.
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        // Each attempt uses a new database object, so nothing of a failed attachment carries over
        // to the next one.
        TpFIBDatabase db;
        db.SetLibraryName(LibraryName());
        db.SetDBName(HostConnectionString(target));
        db.SetDBParams(params);
        try {
            db.Open();
            db.DropDatabase();
            return;
        } catch (const Exception&) {
            // The attempt failed, but on a local server a missing file means there is nothing left
            // to drop, so the wait ends early.
            if (IsLocalServer() && !QFileInfo::exists(target))
                return;
        }
        QThread::msleep(100);
    }
    if (IsLocalServer())
        QFile::remove(target);
}

// A restore that is fed from here can be ended by cutting off its input; one that reads the file
// on the server is left to the base class.
void TIFRestoreService::StopServiceJob()
{
    if (!FComponent->StdinSource) {
        TIFBaseService::StopServiceJob();
        return;
    }
    // Without input the server's restore fails and ends.
    FComponent->StdinSource = nullptr;
    // Errors on detaching are swallowed because the job is being broken off anyway, and the
    // clean-up below must still run.
    try {
        FComponent->Detach();
    } catch (const Exception&) {
    }
    // The file is closed after the component has let go of it and detached, and the partial
    // database is dropped last, when the restore no longer receives data.
    FStdin.reset();
    DropPartialDatabase();
    RaiseStopped();
}

void TIFRestoreService::AfterUtilityStopped()
{
    if (UseServiceManager) {
        // The server goes on with the restore here, so the target must not be dropped: it is still
        // being written. A message tells the user and the method ends.
        PostMessage(LookupText(QStringLiteral("sServiceCannotStop"),
                               QStringLiteral("The server cannot stop this job: it ends as "
                                              "interrupted when the server has finished it")),
                    smDetail);
        return;
    }
    DropPartialDatabase();
}

// Runs the restore on an extracted copy when the first backup file is a zip archive. The
// component's file list points to that copy for the run and gets its original lines back
// afterwards, whether the run succeeds or throws.
void TIFRestoreService::Execute()
{
    const QStringList given = FComponent->BackupFile;
    const QString source = FirstFile(given);
    QString extracted;
    if (!source.isEmpty() && QFileInfo(source).isFile() && IsZipArchive(source)) {
        PostMessage(LookupText(QStringLiteral("sDecompressStarted"),
                               QStringLiteral("File decompression started...")),
                    smDetail);
        // For "db.fbk" the copy is "db.fbk~" in the same folder, which therefore needs write
        // access and room for the unpacked backup.
        extracted = source + QLatin1Char('~');
        try {
            UnzipFirstEntry(source, extracted);
        } catch (const EZipError& e) {
            throw EServiceError(e.Message());
        }
        FComponent->BackupFile = {extracted};
        PostMessage(LookupText(QStringLiteral("sDecompressComplete"),
                               QStringLiteral("File decompression completed")),
                    smDetail);
    }
    auto cleanUp = [&] {
        // The pointer is cleared before the file object goes, and the file is closed before the
        // extracted copy is deleted, because Windows refuses to delete an open file.
        FComponent->StdinSource = nullptr;
        FStdin.reset();
        FComponent->BackupFile = given;
        if (!extracted.isEmpty())
            QFile::remove(extracted);
    };
    try {
        TIFBaseService::Execute();
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

void TIFRestoreService::DoError(const Exception& error)
{
    TIFBaseService::DoError(error);
    WriteServiceFailureToMonitor(this, error);
}

// ---------------------------------------------------------------- nbackup

void TFBIncrementalService::SetDatabase(TMetaDatabase* database)
{
    TProcessService::SetDatabase(database);
    auto* db = dynamic_cast<TIFDatabase*>(database);
    // A database of another class leaves the connection fields as they were.
    if (!db)
        return;
    DatabasePath = Wide(db->GetName());
    ServerName = Wide(db->GetHost());
    Port = Wide(db->GetPort());
    LibraryName = Wide(db->GetLibraryName());
    // The folder of the utilities comes from the database's host entry; without one the earlier
    // setting stays.
    if (TIFHost* host = FindDatabaseHost(db))
        SetBinDirectory(host->BinDirectory);
}

QStringList TFBIncrementalService::CredentialArgs() const
{
    // Without a user name the password is not passed either, and -U gets an empty argument.
    if (UserName.isEmpty())
        return {QStringLiteral("-U"), QString()};
    QStringList args;
    if (!Password.isEmpty())
        args << QStringLiteral("-P") << Password;
    args << QStringLiteral("-U") << UserName;
    return args;
}

QString TFBIncrementalService::Alias() const
{
    return Database ? Wide(Database->GetAlias()).trimmed() : QString();
}

// Builds an attachment to the same database that nbackup works on, for reading and ending its
// backup lock. It is returned unopened, so each caller opens it inside its own try block. An empty
// server name selects the local protocol, otherwise TCP is used.
std::unique_ptr<TpFIBDatabase> TFBIncrementalBackupService::Attachment() const
{
    auto db = std::make_unique<TpFIBDatabase>();
    db->SetLibraryName(LibraryName);
    db->SetDBName(BuildConnectionString(DatabasePath.trimmed(), ServerName, Port, false,
                                        ServerName.isEmpty() ? Local : TCP));
    QStringList params;
    if (!UserName.isEmpty())
        params << QStringLiteral("user_name=") + UserName;
    if (!Password.isEmpty())
        params << QStringLiteral("password=") + Password;
    db->SetDBParams(params);
    return db;
}

QString TFBIncrementalBackupService::GetResultMessage()
{
    return LookupText(QStringLiteral("sBackupComplete"), QStringLiteral("Backup complete"));
}

QStringList TFBIncrementalBackupService::GetCommandLine()
{
    // A database of a server goes as its connection string: nbackup then takes
    // the backup lock through the server.
    const QString path = DatabasePath.trimmed();
    const QString database =
        ServerName.isEmpty() ? path : BuildConnectionString(path, ServerName, Port, false, TCP);
    QStringList args = CredentialArgs();
    args << QStringLiteral("-B") << QString::number(Level) << database;
    // With no file name the argument is left out and nbackup chooses a name itself.
    // AfterUtilityStopped then has no name by which to remove the file.
    if (!BackupFile.trimmed().isEmpty())
        args << BackupFile.trimmed();
    return args;
}

void TFBIncrementalBackupService::BeforeUtilityStart()
{
    // Resetting to -1, the unknown state, keeps the value of an earlier run from deciding about
    // the lock if the query below fails.
    FBackupStateBefore = -1;
    FFileExisted = QFile::exists(BackupFile.trimmed());
    try {
        // The declaration order matters: query and transaction are destroyed before the database
        // they refer to, also when an exception is thrown.
        auto db = Attachment();
        db->Open();
        TFIBTransaction tr;
        tr.SetDefaultDatabase(db.get());
        TFIBQuery q;
        q.SetDatabase(db.get());
        q.SetTransaction(&tr);
        // Firebird reports 0 here when the database is in its normal state, without a backup lock.
        q.SetSQLText(QStringLiteral("select mon$backup_state from mon$database"));
        q.ExecQuery();
        FBackupStateBefore = q.Fields(0).AsInteger();
        q.Close();
        tr.Commit();
    } catch (const Exception&) {
        // Unknown state: a stopped run leaves the lock alone.
    }
}

void TFBIncrementalBackupService::AfterUtilityStopped()
{
    // The lock is ended only if the database was in the normal state before the run, so that it
    // must have come from this job. A lock that existed earlier, or an unknown state, is left as
    // it is.
    if (FBackupStateBefore == 0) {
        try {
            auto db = Attachment();
            db->Open();
            db->ExecuteImmediate(QStringLiteral("ALTER DATABASE END BACKUP"));
        } catch (const Exception& e) {
            // The error is shown but not passed on, so the partial backup file is still removed
            // below.
            PostMessage(e.Message(), smError);
        }
    }
    if (!BackupFile.trimmed().isEmpty())
        QFile::remove(BackupFile.trimmed());
}

void TFBIncrementalBackupService::DoBeforeExecute()
{
    TFBIncrementalService::DoBeforeExecute();
    WriteServiceMonitorLine(QStringLiteral("-- Incremental Backup: [Attach] Create incremental backup for \"") +
                            Alias() + QLatin1Char('"'));
}

void TFBIncrementalBackupService::DoAfterExecute()
{
    TFBIncrementalService::DoAfterExecute();
    WriteServiceMonitorLine(QStringLiteral("-- Incremental Backup: [Detach] Backup complete"));
}

void TFBIncrementalBackupService::DoError(const Exception& error)
{
    TFBIncrementalService::DoError(error);
    WriteServiceErrorToMonitor(QStringLiteral("-- Incremental Backup: [Service] Backup error"),
                               error);
}

QString TFBIncrementalRestoreService::GetResultMessage()
{
    return LookupText(QStringLiteral("sRestoreComplete"), QStringLiteral("Restore complete"));
}

QStringList TFBIncrementalRestoreService::GetCommandLine()
{
    QStringList args = CredentialArgs();
    // nbackup takes the database to create first and then the files in the order they are applied:
    // -R db level0 level1.
    args << QStringLiteral("-R") << DatabasePath.trimmed() << BackupFiles;
    return args;
}

void TFBIncrementalRestoreService::AfterUtilityStopped()
{
    // Uses the same trimmed path that GetCommandLine gives to -R, so it names the file nbackup was
    // writing.
    QFile::remove(DatabasePath.trimmed());
}

void TFBIncrementalRestoreService::DoBeforeExecute()
{
    TFBIncrementalService::DoBeforeExecute();
    WriteServiceMonitorLine(QStringLiteral("-- Incremental restore: [Attach] Restore for \"") +
                            Alias() + QStringLiteral("\" started"));
}

void TFBIncrementalRestoreService::DoAfterExecute()
{
    TFBIncrementalService::DoAfterExecute();
    WriteServiceMonitorLine(QStringLiteral("-- Incremental restore: [Detach] Restore complete"));
}

void TFBIncrementalRestoreService::DoError(const Exception& error)
{
    TFBIncrementalService::DoError(error);
    WriteServiceErrorToMonitor(QStringLiteral("-- Incremental restore: [Service] Restore error"),
                               error);
}

// ---------------------------------------------------------------- InterBase dump and journals

void TIBIncrementalBackupService::AttachOnce()
{
    const QString database = BuildDatabaseArg();
    // A hook that is set replaces the real attachment completely and gets the same connection
    // string and parameters.
    if (AttachHook) {
        AttachHook(database, GetParams());
        return;
    }
    TpFIBDatabase db;
    db.SetLibraryName(LibraryName());
    db.SetDBName(database);
    db.SetDBParams(GetParams());
    // The job is done by the server while the attachment is opened, so Open returns after it and
    // Close merely detaches.
    db.Open();
    db.Close();
}

// The local utility goes through RunUtility. On the other path no process reports the end, so the
// result message is posted here once the attachment has returned without an exception.
void TIBIncrementalBackupService::Execute()
{
    if (UsesLocalUtility()) {
        RunUtility();
        return;
    }
    AttachOnce();
    const QString result = GetResultMessage();
    if (!result.trimmed().isEmpty())
        PostMessage(result, smStepDone);
}

QString TIBIncrementalBackupService::GetResultMessage()
{
    return LookupText(QStringLiteral("sBackupComplete"), QStringLiteral("Backup complete"));
}

QStringList TIBIncrementalBackupService::GetCommandLine()
{
    // Database and login are the part common to all variants. The first parameter set to "1"
    // decides, in the order archive_database, archive_journals, online_dump; with none set, just
    // this part and -verify are passed.
    const QStringList core = QStringList{BuildDatabaseArg()} + BuildAuthArgs(true);
    QStringList args;
    if (ParamValue(QStringLiteral("archive_database")) == QLatin1String("1")) {
        args << QStringLiteral("-archive_database") << core;
    } else if (ParamValue(QStringLiteral("archive_journals")) == QLatin1String("1")) {
        args << QStringLiteral("-archive_journals") << core;
    } else if (ParamValue(QStringLiteral("online_dump")) == QLatin1String("1")) {
        args << QStringLiteral("-dump_database");
        // The overwrite switch stands before the database and the dump file after the login
        // arguments.
        if (ParamValue(QStringLiteral("old_overwrite")) == QLatin1String("1"))
            args << QStringLiteral("-OV");
        args << core;
        const QString oldFile = ParamValue(QStringLiteral("old_file"));
        if (!oldFile.isEmpty())
            args << oldFile;
    } else {
        args = core;
    }
    args << QStringLiteral("-verify");
    return args;
}

void TIBIncrementalBackupService::DoBeforeExecute()
{
    TIFDBBasedService::DoBeforeExecute();
    WriteServiceMonitorLine(QStringLiteral("-- Incremental Backup: [Attach] Create incremental backup for \"") +
                            (Database ? Wide(Database->GetAlias()) : QString()) + QLatin1Char('"'));
}

void TIBIncrementalBackupService::DoAfterExecute()
{
    TIFDBBasedService::DoAfterExecute();
    WriteServiceMonitorLine(QStringLiteral("-- Incremental Backup: [Detach] Backup complete"));
}

void TIBIncrementalBackupService::DoError(const Exception& error)
{
    TIFDBBasedService::DoError(error);
    WriteServiceErrorToMonitor(QStringLiteral("-- Incremental Backup: [Service] Backup error"),
                               error);
}

// After an online dump has been made writable, the dump file itself is the restored database, so
// RenameTo moves it to its final name. A journal archive is restored straight into TargetDatabase
// and needs no such step.
void TIBIncrementalRestoreService::Execute()
{
    RunUtility();
    if (Mode == 0 && !RenameTo.trimmed().isEmpty()) {
        QString source = SourceFile.trimmed();
        // Quotes may be part of the path as given to the utility, but QFile would take them as
        // characters of the name. The size test keeps a lone quote character from counting as a
        // pair.
        if (source.size() > 1 && source.startsWith(QLatin1Char('"')) && source.endsWith(QLatin1Char('"')))
            source = source.mid(1, source.size() - 2);
        // QFile::rename does not overwrite, so an existing file of the target name has to go
        // first.
        QFile::remove(RenameTo.trimmed());
        if (!QFile::rename(source, RenameTo.trimmed()))
            throw EServiceError(QStringLiteral("Cannot rename %1 to %2").arg(source, RenameTo.trimmed()));
    }
}

QString TIBIncrementalRestoreService::GetResultMessage()
{
    return LookupText(QStringLiteral("sRestoreComplete"), QStringLiteral("Restore complete"));
}

QStringList TIBIncrementalRestoreService::GetCommandLine()
{
    QStringList args;
    if (Mode == 1) {
        // Recovery from the archive names the source first and the new database last; -until, when
        // given, limits how far the journals are applied.
        args << QStringLiteral("-archive_recover") << QStringLiteral("-user") << UserName
             << QStringLiteral("-pass") << Password;
        if (!Until.trimmed().isEmpty())
            args << QStringLiteral("-until") << Until.trimmed();
        args << SourceFile << TargetDatabase;
    } else {
        // An online dump is a read-only database, and gfix makes it usable by switching it to
        // read_write. TargetDatabase plays no part in this mode.
        args << QStringLiteral("-mode") << QStringLiteral("read_write") << QStringLiteral("-user")
             << UserName << QStringLiteral("-pass") << Password << SourceFile;
    }
    if (!EncryptionPassword.isEmpty())
        args << QStringLiteral("-sep") << EncryptionPassword;
    return args;
}

void TIBIncrementalRestoreService::DoBeforeExecute()
{
    TIFBaseService::DoBeforeExecute();
    WriteServiceMonitorLine(Mode == 1 ? QStringLiteral("-- Restore from journal archive: [Start]")
                                      : QStringLiteral("-- Restore from online dump: [Start]"));
}

void TIBIncrementalRestoreService::DoAfterExecute()
{
    TIFBaseService::DoAfterExecute();
    WriteServiceMonitorLine(Mode == 1 ? QStringLiteral("-- Restore from journal archive: [Finish]")
                                      : QStringLiteral("-- Restore from online dump: [Finish]"));
}

void TIBIncrementalRestoreService::DoError(const Exception& error)
{
    TIFBaseService::DoError(error);
    WriteServiceErrorToMonitor(Mode == 1
                                   ? QStringLiteral("-- Restore from journal archive: [Error] ")
                                   : QStringLiteral("-- Restore from online dump: [Error] "),
                               error);
}

QString TIBSweepService::GetResultMessage()
{
    return LookupText(QStringLiteral("sSweepComplete"), QStringLiteral("Sweep complete"));
}

QStringList TIBSweepService::GetCommandLine()
{
    const QStringList params = GetParams();
    QString sequence;
    // The sequence is found by position: it is the value of the third parameter line, so "name=12"
    // there gives 12. With fewer lines or no "=", an empty argument is passed, which keeps -force
    // at its place.
    if (params.size() > 2) {
        const qsizetype eq = params[2].indexOf(QLatin1Char('='));
        sequence = eq < 0 ? QString() : params[2].mid(eq + 1);
    }
    QStringList args{QStringLiteral("-archive_sweep"), sequence, QStringLiteral("-force")};
    args << BuildAuthArgs(false) << BuildDatabaseArg();
    return args;
}

void TIBSweepService::DoBeforeExecute()
{
    TIFDBBasedService::DoBeforeExecute();
    WriteServiceMonitorLine(QStringLiteral("-- Sweep: [Attach] Sweep \"") +
                            (Database ? Wide(Database->GetAlias()) : QString()) + QLatin1Char('"'));
}

void TIBSweepService::DoAfterExecute()
{
    TIFDBBasedService::DoAfterExecute();
    WriteServiceMonitorLine(QStringLiteral("-- Sweep: [Detach] Sweep \"") +
                            (Database ? Wide(Database->GetAlias()) : QString()) + QLatin1Char('"'));
}

void TIBSweepService::DoError(const Exception& error)
{
    TIFDBBasedService::DoError(error);
    WriteServiceErrorToMonitor(QStringLiteral("-- Sweep: [Service] Sweep \"") +
                                   (Database ? Wide(Database->GetAlias()) : QString()) +
                                   QLatin1Char('"'),
                               error);
}

} // namespace harlock
