#pragma once

#include "platform/fib/FibDatabase.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <ibase.h>

#include <memory>

class QTimer;

namespace harlock {

struct TFIBSliceLayout;

// Builds a transaction parameter buffer from parameter lines (names with or
// without "isc_tpb_"; lock_read/lock_write take "=table", lock_timeout "=seconds").
class TFIBTpbBuilder {
public:
    // The known names in their table order.
    static const QStringList& Names();
    // Raises EFIBClientError for an unknown name or a malformed value.
    static QByteArray Build(const QStringList& lines);
};

enum TTransactionAction : int {
    taRollback = 0,
    taCommit = 1,
    taRollbackRetaining = 2,
    taCommitRetaining = 3,
};

// What is done to a savepoint.
enum TSavePointAction : int { spSet = 0, spRollBackTo = 1, spRelease = 2 };

// A transaction on one database.
class TFIBTransaction : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QStringList TRParams READ TRParams WRITE SetTRParams)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(int TimeoutAction READ TimeoutAction WRITE SetTimeoutAction)
    Q_PROPERTY(int Timeout READ Timeout WRITE SetTimeout)
    Q_PROPERTY(int SQLMonitorSupport READ SQLMonitorSupport WRITE SetSQLMonitorSupport)
public:
    explicit TFIBTransaction(QObject* owner = nullptr);
    ~TFIBTransaction() override;

    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    TpFIBDatabase* DefaultDatabase() const { return FDatabase; }
    void SetDefaultDatabase(TpFIBDatabase* database);
    const QStringList& TRParams() const { return FTRParams; }
    void SetTRParams(const QStringList& params) { FTRParams = params; }
    bool Active() const { return FHandle != 0; }
    bool InTransaction() const { return Active(); }
    void SetActive(bool value);
    int TimeoutAction() const { return FTimeoutAction; }
    void SetTimeoutAction(int action) { FTimeoutAction = action; }
    // In ms; 0 (the default) runs no timer.
    int Timeout() const { return FTimeout; }
    void SetTimeout(int ms);
    int SQLMonitorSupport() const { return FSQLMonitorSupport; }
    void SetSQLMonitorSupport(int mode) { FSQLMonitorSupport = mode; }

    // The server's transaction number; 0 when inactive.
    int64_t TransactionID();

    void StartTransaction();
    void Commit();
    void CommitRetaining();
    void Rollback();
    void RollbackRetaining();
    void SetSavePoint(const QString& name);
    void RollBackToSavePoint(const QString& name);
    void ReleaseSavePoint(const QString& name);

    isc_tr_handle* Handle() { return &FHandle; }
    // The attachment went away: the transaction is gone without a call.
    void MarkHandleDead();

    bool IsMonitored() const;
    TFIBSQLMonitorHook* Monitor() const { return IsMonitored() ? MonitorHook() : nullptr; }

    // Array layouts (bounds, element type) read on this transaction, by relation and column:
    // read once per transaction, not once per prepared statement. Forgotten when the
    // transaction starts or ends, and not found once the attachment ran a data-definition
    // statement after the layout was read.
    // serial: the attachment's DefinitionSerial() now; a layout read before a later change is not found.
    std::shared_ptr<TFIBSliceLayout> FindSliceLayout(const QByteArray& key, uint64_t serial) const;
    // serial: the attachment's DefinitionSerial() from before the layout was read.
    void KeepSliceLayout(const QByteArray& key, std::shared_ptr<TFIBSliceLayout> layout, uint64_t serial);
    void ForgetSliceLayouts();

    // A data-definition statement runs on this transaction: the attachment's
    // DefinitionSerial() changes now and again when the transaction ends, so that what
    // was read meanwhile (the change not yet committed) is stale as well.
    void NoteDefinitionChange(TpFIBDatabase& database);

signals:
    void AfterStart();
    void BeforeEnd();
    void AfterEnd();

private:
    TpFIBDatabase& Database() const;
    void EndTransaction(TTransactionAction action);
    void SavePointSQL(const QString& sql, const QString& name, TSavePointAction action);
    void RestartTimer();
    void NoteDefinitionsEnded();

    QPointer<TpFIBDatabase> FDatabase;
    QStringList FTRParams;
    int FTimeoutAction = taRollback;
    int FTimeout = 0;
    int FSQLMonitorSupport = msDatabaseDriven;
    isc_tr_handle FHandle = 0;
    int64_t FTransactionID = 0;
    QTimer* FTimer = nullptr;
    mutable QMutex FLayoutLock;
    struct TKeptLayout {
        uint64_t Serial = 0;
        std::shared_ptr<TFIBSliceLayout> Layout;
    };
    QHash<QByteArray, TKeptLayout> FSliceLayouts;
    QList<QPointer<TpFIBDatabase>> FDefinitionsChanged;
};

using TpFIBTransaction = TFIBTransaction;

} // namespace harlock
