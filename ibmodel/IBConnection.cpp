/*
 * Keeps one database connection with a counted use and a metadata transaction with counted
 * brackets, and steers what happens when the connection is lost. The first Connect attaches and
 * later ones only count; Disconnect detaches when the count is down to one. StartTransaction and
 * Commit or Rollback pair up in the same way, so nested callers share a single transaction. A loss
 * sets a flag that makes Connect raise an error until AfterRestoreConnect or NotifyConnected
 * clears it, while failed restore attempts go to the process-wide hook, which may ask the user.
 */
#include "ibmodel/IBConnection.h"

#include "foundation/util/StringHelpers.h"
#include "foundation/util/TolvCommonFunx.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBServerHelpers.h"
#include "platform/fib/FibSQLMonitor.h"

namespace harlock {

// The hook is returned by reference, so a caller installs one by assigning to the result. It
// starts empty, and OnErrorRestoreConnect tests for that before calling it.
TRestoreErrorHook& RestoreErrorHook()
{
    static TRestoreErrorHook hook;
    return hook;
}

TRestoreErrorHook MakeRestoreErrorHook(TRestoreErrorPrompt prompt)
{
    // The prompt is captured by value, so the hook can outlive the call that made it. The error
    // itself is not used in the text.
    return [prompt](QObject* owner, const EFIBError&, TOnLostConnectAction& action) {
        QString text;
        if (auto* db = qobject_cast<TIFDatabase*>(owner)) {
            text = CommonLocalizeFormat(QStringLiteral("sDBConnectLost"),
                                        QStringLiteral("Connection loss is detected for database "
                                                       "%s. Please select one of the following "
                                                       "actions:"),
                                        {QString::fromUtf8(db->GetAlias())});
        } else if (auto* host = qobject_cast<TIFHost*>(owner)) {
            // Host SRV with port 3051 and type 1 is shown as "SRV:3051 (SSH)". An empty port and
            // any other type add nothing.
            QString name = QString::fromUtf8(host->GetName());
            if (!host->GetPort().isEmpty())
                name += QLatin1Char(':') + QString::fromUtf8(host->GetPort());
            const int type = int(host->GetConnectionType());
            if (type == 1 || type == 2)
                name += QLatin1String(type == 1 ? " (SSH)" : " (HTTP)");
            text = CommonLocalizeFormat(QStringLiteral("sHostConnectLost"),
                                        QStringLiteral("Connection loss is detected for host %s. "
                                                       "Please select one of the following "
                                                       "actions:"),
                                        {name});
        } else {
            action = laCloseConnect;
            return;
        }
        if (!prompt) {
            action = laCloseConnect;
            return;
        }
        prompt(owner, text, action);
    };
}

TConnectionController::TConnectionController(IConnectionOwner* owner) : FOwner(owner)
{
    FConnection = std::make_unique<TpFIBDatabase>();
    FConnection->SetUseLoginPrompt(false);
    FConnection->SetSQLMonitorSupport(msEnabled);
    FConnection->SetWaitForRestoreConnect(2000);
    // The callbacks hold a plain pointer to this controller. That works because the controller
    // cannot be copied and owns the connection that calls them.
    FConnection->OnLostConnect = [this](TpFIBDatabase& db, TOnLostConnectAction& action) {
        OnLostConnect(db, action);
    };
    FConnection->OnErrorRestoreConnect = [this](TpFIBDatabase& db, const EFIBError& error,
                                                TOnLostConnectAction& action) {
        OnErrorRestoreConnect(db, error, action);
    };
    FConnection->AfterRestoreConnect = [this](TpFIBDatabase&) { SetConnectionLost(false); };

    FMetadataTransaction = std::make_unique<TFIBTransaction>();
    FMetadataTransaction->SetName(QString::fromLatin1(MetadataTransactionName));
    FMetadataTransaction->SetTRParams(GetTransactionParamLines(tpReadCommited));
    FMetadataTransaction->SetDefaultDatabase(FConnection.get());
}

// Nothing may leave a destructor as an exception, so errors are swallowed here and a failed
// rollback or close ends in ForceClose. The transaction is released before the connection it
// refers to.
TConnectionController::~TConnectionController()
{
    try {
        CloseSecondConnection();
    } catch (...) {
    }
    if (FConnection && FConnection->Connected()) {
        try {
            if (FMetadataTransaction->Active())
                FMetadataTransaction->Rollback();
            FConnection->Close();
        } catch (...) {
            FConnection->ForceClose();
        }
    }
    FMetadataTransaction.reset();
    FConnection.reset();
}

bool TConnectionController::HandleError(const QString& sqlText, const QString& message)
{
    if (!FErrorHandler)
        return false;
    FErrorHandler(sqlText, message);
    return true;
}

bool TConnectionController::IsConnectionLost() const
{
    return FConnectionLost || (FOwner && FOwner->OwnerHostConnectionLost());
}

// The flag is kept twice, here and in the data-access connection, and both must agree; changing
// FConnectionLost alone would leave the other behind.
void TConnectionController::SetConnectionLost(bool value)
{
    FConnectionLost = value;
    FConnection->SetConnectionLost(value);
}

void TConnectionController::Connect()
{
    if (FConnection->Connected()) {
        ++FConnectCount;
        return;
    }
    // A lost connection waits for its restore or for the user's answer: nothing
    // attaches anew behind them, and the operation ends without an error box.
    if (FConnectionLost)
        throw EConnectionLost(FConnection->LostConnectError().Message());
    // The owner does the attaching when there is one, and it may return without a connection. For
    // that reason the count is touched only after Connected has been asked again.
    if (FOwner)
        FOwner->OwnerConnect();
    else
        FConnection->Open();
    // An owner whose connect was refused or whose error was shown stays detached.
    if (FConnection->Connected())
        NotifyConnected();
}

void TConnectionController::Disconnect()
{
    if (!FConnection->Connected())
        return;
    // With a count of 3, two calls only lower it to 1 and the third detaches.
    if (FConnectCount == 1) {
        if (FOwner)
            FOwner->OwnerDisconnect();
        else
            FConnection->Close();
        NotifyDisconnected();
    } else {
        --FConnectCount;
    }
}

// The count is set to 1 and not raised, so a second notification for the same attach does no harm.
void TConnectionController::NotifyConnected()
{
    FConnectCount = 1;
    SetConnectionLost(false);
}

void TConnectionController::NotifyDisconnected()
{
    FConnectCount = 0;
}

bool TConnectionController::InTransaction() const
{
    return FMetadataTransaction->Active();
}

bool TConnectionController::StartTransaction(bool useDataParams)
{
    if (!FMetadataTransaction->Active()) {
        FTransactionCount = 0;
        // Parameters can only be chosen while no transaction runs. A nested call joins the running
        // one, and its useDataParams has no effect.
        if (FOwner && FOwner->IsDatabaseOwner()) {
            const QStringList params =
                useDataParams ? FOwner->DataTransactProps() : FOwner->MetaTransactProps();
            FMetadataTransaction->SetTRParams(params);
        }
        FMetadataTransaction->StartTransaction();
    }
    if (FMetadataTransaction->Active())
        ++FTransactionCount;
    return FMetadataTransaction->Active();
}

// With two open brackets the first unforced end lowers the count to 1 and returns, and the second
// one commits or rolls back. A forced end skips the remaining brackets. The inner call's choice
// between commit and rollback is therefore not carried out; the last one decides.
void TConnectionController::EndTransaction(bool force, bool commit)
{
    if (!FMetadataTransaction->Active()) {
        FTransactionCount = 0;
        return;
    }
    if (force)
        FTransactionCount = 0;
    else if (FTransactionCount > 0)
        --FTransactionCount;
    if (FTransactionCount > 0)
        return;
    if (commit)
        FMetadataTransaction->Commit();
    else
        FMetadataTransaction->Rollback();
    // A transaction that is still active after its end gets one bracket back, so that a later call
    // can try again.
    if (FMetadataTransaction->Active())
        FTransactionCount = 1;
}

void TConnectionController::Commit(bool force)
{
    EndTransaction(force, true);
}
void TConnectionController::Rollback(bool force)
{
    EndTransaction(force, false);
}

// The transaction stays open, so its brackets remain and the count is left alone.
void TConnectionController::CommitRetaining()
{
    if (FMetadataTransaction->Active())
        FMetadataTransaction->CommitRetaining();
    else
        FTransactionCount = 0;
}

void TConnectionController::RollbackRetaining()
{
    if (FMetadataTransaction->Active())
        FMetadataTransaction->RollbackRetaining();
    else
        FTransactionCount = 0;
}

void TConnectionController::SetTransactionActive(bool value)
{
    if (FMetadataTransaction->Active() == value)
        return;
    // Switching off is a forced rollback: it drops all brackets and does not commit.
    if (value)
        StartTransaction(false);
    else
        Rollback(true);
}

void TConnectionController::OpenSecondConnection()
{
    if (!FConnection->Connected())
        return;
    CloseSecondConnection();
    auto second = std::make_unique<TpFIBDatabase>();
    second->SetLibraryName(FConnection->LibraryName());
    second->SetDBName(FConnection->DBName());
    second->SetSQLDialect(FConnection->SQLDialect());
    second->SetDBParams(FConnection->DBParams());
    second->SetRoot(FConnection->Root());
    // Must follow SetDBParams, which would otherwise put back the character set of the main
    // connection.
    second->SetDBParamByName(QStringLiteral("lc_ctype"), QStringLiteral("NONE"));
    auto transaction = std::make_unique<TFIBTransaction>();
    transaction->SetTRParams(FMetadataTransaction->TRParams());
    transaction->SetDefaultDatabase(second.get());
    // The new objects are stored in the members only after both the attach and the transaction
    // start have succeeded. If either throws, the locals are destroyed, transaction first, and no
    // second connection is left behind.
    second->Open();
    transaction->StartTransaction();
    FSecondConnection = std::move(second);
    FSecondTransaction = std::move(transaction);
}

void TConnectionController::CloseSecondConnection()
{
    if (FSecondTransaction) {
        if (FSecondTransaction->Active()) {
            try {
                FSecondTransaction->Rollback();
            } catch (...) {
                // After a failed rollback both objects are still released before the error goes
                // on, so the next OpenSecondConnection does not meet them again.
                FSecondTransaction.reset();
                if (FSecondConnection)
                    FSecondConnection->ForceClose();
                FSecondConnection.reset();
                throw;
            }
        }
        FSecondTransaction.reset();
    }
    if (FSecondConnection) {
        if (FSecondConnection->Connected())
            FSecondConnection->Close();
        FSecondConnection.reset();
    }
}

void TConnectionController::OnLostConnect(TpFIBDatabase&, TOnLostConnectAction& action)
{
    // A loss already known, of this connection or of the owner's host, is not handled a second
    // time.
    if (IsConnectionLost()) {
        action = laIgnore;
        return;
    }
    SetConnectionLost(true);
    action = laWaitRestore;
}

void TConnectionController::OnErrorRestoreConnect(TpFIBDatabase&, const EFIBError& error,
                                                  TOnLostConnectAction& action)
{
    // Without a hook or an owner object the action keeps the value it came with.
    QObject* owner = GetOwner();
    if (RestoreErrorHook() && owner)
        RestoreErrorHook()(owner, error, action);
}

} // namespace harlock
