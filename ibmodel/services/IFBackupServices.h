#pragma once

#include "ibmodel/services/IFServices.h"

#include <QFile>

namespace harlock {

// A gbak job through a backup or restore service component (verbose): the component's
// option bits and backup file lines.
template <class TBase, class TComponent> class TIFGbakService : public TBase {
public:
    TIFGbakService() { FComponent->Verbose = true; }

    uint32_t Options() const { return FComponent->Options; }
    void SetOptions(uint32_t options) { FComponent->Options = options; }
    const QStringList& BackupFile() const { return FComponent->BackupFile; }
    void SetBackupFile(const QStringList& lines) { FComponent->BackupFile = lines; }

    TFIBCustomService* GetServiceComponent() override { return FComponent.get(); }
    bool ChecksExitCode() const override { return true; }
    QString GetUtilityName() const override { return QStringLiteral("gbak"); }

protected:
    const std::unique_ptr<TComponent> FComponent = std::make_unique<TComponent>();
};

// Full backup through the backup service or gbak, optionally zipped afterwards. Options:
// bit n of the set: 0 -ignore, 1 -limbo, 2 -meta_data, 3 -garbage_collect,
// 4 -old_descriptions, 5 -nt, 6 -convert.
class TIFBackupService : public TIFGbakService<TIFDBBasedService, TpFIBBackupService> {
public:
    // Zip the backup file after the job.
    bool Compress = false;

    void Execute() override;
    QString GetResultMessage() override;
    int32_t GetProgressRange() override;
    QStringList GetCommandLine() override;
    void SetDatabase(TMetaDatabase* database) override;
    void DoError(const Exception& error) override;
    void StartService() override;

protected:
    void BeforeUtilityStart() override;
    void AfterUtilityStopped() override;
    void StopServiceJob() override;

private:
    QString TargetFile() const;
    void CompressBackup();
    bool FTargetExisted = false;
};

// Full restore through the restore service or gbak; a zipped backup is
// extracted first. The target is bound with SetHost or SetDatabase. Options: bit n of
// the word: 0 -inactive, 1 -kill, 2 -no_validity, 3 -one_at_a_time, 4 -replace_database,
// 5 -create_database, 6 -use_all_space, 7 -validate, 8 -meta_data.
class TIFRestoreService : public TIFGbakService<TIFBaseService, TpFIBRestoreService> {
public:
    const QStringList& DatabaseName() const { return FComponent->DatabaseName; }
    void SetDatabaseName(const QStringList& lines) { FComponent->DatabaseName = lines; }
    int PageSize() const { return FComponent->PageSize; }
    void SetPageSize(int size) { FComponent->PageSize = size; }
    // Feed a backup file this computer can read to the service's standard
    // input, so that a Stop can end the restore (on by default).
    bool FeedReadableFile = true;

    bool IsUtilityAvailable() const override;
    void Execute() override;
    QString GetResultMessage() override;
    QStringList GetCommandLine() override;
    void DoError(const Exception& error) override;
    void StartService() override;
    // Whether the restore reads the backup through its standard input.
    bool FeedsStdin() const;

protected:
    void StopServiceJob() override;
    void AfterUtilityStopped() override;

private:
    QString TargetDatabase() const;
    void DropPartialDatabase();
    std::unique_ptr<QFile> FStdin;
};

// nbackup: the Firebird incremental backup and restore (local utility only).
class TFBIncrementalService : public TProcessService {
public:
    QString DatabasePath;
    QString UserName;
    QString Password;
    // Connection to the server for the backup lock (host/port), as the bound
    // database gives it.
    QString ServerName;
    QString Port;
    QString LibraryName;

    bool ChecksExitCode() const override { return true; }
    QString GetUtilityName() const override { return QStringLiteral("nbackup"); }
    void SetDatabase(TMetaDatabase* database) override;
    int32_t GetProgressRange() override { return 2; }

protected:
    // -U and -P in front of the job's arguments.
    QStringList CredentialArgs() const;
    QString Alias() const;
};

class TFBIncrementalBackupService : public TFBIncrementalService {
public:
    QString BackupFile;
    int32_t Level = 0;

    QString GetResultMessage() override;
    QStringList GetCommandLine() override;
    void DoBeforeExecute() override;
    void DoAfterExecute() override;
    void DoError(const Exception& error) override;

protected:
    void BeforeUtilityStart() override;
    void AfterUtilityStopped() override;

private:
    std::unique_ptr<TpFIBDatabase> Attachment() const;
    int FBackupStateBefore = -1;
    bool FFileExisted = false;
};

class TFBIncrementalRestoreService : public TFBIncrementalService {
public:
    // The chain of backup files, one argument each, level 0 first.
    QStringList BackupFiles;

    QString GetResultMessage() override;
    QStringList GetCommandLine() override;
    void DoBeforeExecute() override;
    void DoAfterExecute() override;
    void DoError(const Exception& error) override;

protected:
    void AfterUtilityStopped() override;
};

// InterBase online dump and journal archive: through an attachment with the
// parameter lines, or gbak.
class TIBIncrementalBackupService : public TIFDBBasedService {
public:
    bool ChecksExitCode() const override { return true; }
    void Execute() override;
    QString GetResultMessage() override;
    QStringList GetCommandLine() override;
    QString GetUtilityName() const override { return QStringLiteral("gbak"); }
    void DoBeforeExecute() override;
    void DoAfterExecute() override;
    void DoError(const Exception& error) override;

    // Attaches with the parameter lines and detaches (the server does the job
    // as part of the attachment); replaceable for tests.
    std::function<void(const QString& database, const QStringList& params)> AttachHook;

protected:
    void AttachOnce();
};

// InterBase restore from an online dump (gfix) or a journal archive (gbak).
class TIBIncrementalRestoreService : public TIFBaseService {
public:
    QString SourceFile;
    QString TargetDatabase;
    QString UserName;
    QString Password;
    QString EncryptionPassword;
    uint8_t Mode = 0; // 0 online dump, 1 journal archive
    QString Until;
    QString RenameTo;

    bool ChecksExitCode() const override { return Mode == 0; }
    bool IsUtilityAvailable() const override { return TProcessService::IsUtilityAvailable(); }
    void Execute() override;
    QString GetResultMessage() override;
    QStringList GetCommandLine() override;
    QString GetUtilityName() const override
    {
        return Mode == 0 ? QStringLiteral("gfix") : QStringLiteral("gbak");
    }
    void DoBeforeExecute() override;
    void DoAfterExecute() override;
    void DoError(const Exception& error) override;
};

// Sweep of InterBase journal archives: through an attachment or gfix.
class TIBSweepService : public TIBIncrementalBackupService {
public:
    bool ChecksExitCode() const override { return false; }
    QString GetResultMessage() override;
    QStringList GetCommandLine() override;
    QString GetUtilityName() const override { return QStringLiteral("gfix"); }
    void DoBeforeExecute() override;
    void DoAfterExecute() override;
    void DoError(const Exception& error) override;
};

} // namespace harlock
