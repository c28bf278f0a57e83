#pragma once

// The Purge Table dialog: deletes every row of one or more tables after a warning, with
// the chosen options. The purge operation runs in a worker on a copy of the registered
// database; the dialog shows its steps and closes when it ends.

#include "ibmodel/IBMeta.h"
#include "shell/dialogs/DialogF.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;

namespace harlock {

class TIBPurgeService;
class TOkCancelFrame;
class TTruncOptionsFrame;
class TWizardThread;

class TfmTruncateTable : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmTruncateTable(QWidget* parent = nullptr);
    ~TfmTruncateTable() override;

    // A project stands for its source database.
    void SetDatabase(TMetaDatabase* database);
    TIFDatabase* Database() const { return FDatabase; }
    // One table name, or several names one per line.
    void SetTableText(const QString& text);
    QString TableText() const { return FTableText; }
    // The trimmed names of the text, empty lines left out.
    QStringList TableNames() const;
    // The operation as the choices fill it (the next run's).
    TIBPurgeService* Service() const { return FService.get(); }
    // Copies the choices into the operation.
    void FillService();

    bool IsRunning() const { return FRunning; }
    // Whether a purge was started (rows may be gone, also after a failure).
    bool Purged() const { return FPurged; }
    // The failure texts of the last run.
    QStringList Errors() const { return FErrors; }
    QStringList LogLines() const { return FLog; }
    // Shows the failure of a run; the common database error box when unset.
    std::function<void(const QString& text)> OnShowError;

    void done(int result) override;
    QString GetStorageSection(int kind) const override;
    void InitHelpContext() override { HelpContext = 9280120; }

    QWidget* paMessage = nullptr;
    QLabel* imWarning = nullptr;
    QLabel* laWarning = nullptr;
    TTruncOptionsFrame* frmOptions = nullptr;
    QWidget* paProgress = nullptr;
    QLabel* laProgress = nullptr;
    QProgressBar* pbProgress = nullptr;
    QWidget* paButtons = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;

private:
    void StartPurge();
    void Message(const QString& text, int kind);
    void RunEnded(bool succeeded);

    QPointer<TIFDatabase> FDatabase;
    QString FTableText;
    std::unique_ptr<TIBPurgeService> FService;
    QPointer<TWizardThread> FThread;
    QStringList FErrors;
    QStringList FLog;
    bool FRunning = false;
    bool FPurged = false;
};

// Shows the dialog for the tables of the text; false without a database or a name, and
// when it was cancelled.
bool PurgeTable(const QString& tableText, TMetaDatabase* database);

// Registers "TruncateTable" (request "Database", "Name"; "Changed" out).
void InstallTruncateTable();
void RemoveTruncateTable();

} // namespace harlock
