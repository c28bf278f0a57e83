#pragma once

#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibTransaction.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace harlock {

class TConnectionController;

// The error handler a user of a connection may install: (SQL text, message).
using TConnectionErrorHandler = std::function<void(const QString& sqlText, const QString& message)>;

// None of the connection interfaces is reference counted: their lifetime is
// their owner's.
class IBaseConnectionInterface {
public:
    virtual ~IBaseConnectionInterface() = default;
    virtual bool HandleError(const QString& sqlText, const QString& message) = 0;
    virtual TpFIBDatabase* GetDatabase() const = 0;
    virtual bool IsConnectionLost() const = 0;
    virtual TFIBTransaction* GetTransaction() const = 0;
    virtual void SetConnectionLost(bool value) = 0;
};

class IConnectionInterface : public virtual IBaseConnectionInterface {
public:
    virtual void Commit(bool force) = 0;
    virtual void CommitRetaining() = 0;
    virtual TConnectionErrorHandler GetErrorHandler() const = 0;
    virtual QObject* GetOwner() const = 0;
    virtual void Rollback(bool force) = 0;
    virtual void RollbackRetaining() = 0;
    virtual void SetErrorHandler(TConnectionErrorHandler handler) = 0;
    virtual void Connect() = 0;
    virtual void OpenSecondConnection() = 0;
    virtual bool StartTransaction(bool useDataParams) = 0;
    virtual void Disconnect() = 0;
    virtual void CloseSecondConnection() = 0;
};

class IConnectionController : public virtual IBaseConnectionInterface {
public:
    virtual TpFIBDatabase* GetSecondDatabase() const = 0;
    virtual bool InTransaction() const = 0;
    virtual void NotifyConnected() = 0;
    virtual void NotifyDisconnected() = 0;
    virtual void SetTransactionActive(bool value) = 0;
};

// What a controller asks of the registered database or host that owns it.
class IConnectionOwner {
public:
    virtual ~IConnectionOwner() = default;
    // The owner's own attach and detach (the database's counted Connect and
    // Disconnect of the model, the host's Connect and Disconnect).
    virtual void OwnerConnect() = 0;
    virtual void OwnerDisconnect() = 0;
    // The object the controller belongs to (a database or a host).
    virtual QObject* OwnerObject() = 0;
    // A database owner: its host reports its own connection lost.
    virtual bool OwnerHostConnectionLost() const { return false; }
    // A database owner answers its transaction parameter lines; a host none.
    virtual bool IsDatabaseOwner() const { return false; }
    virtual QStringList DataTransactProps() const { return {}; }
    virtual QStringList MetaTransactProps() const { return {}; }
};

// Asked when a restore attempt of a lost connection failed: (owner, error, action).
using TRestoreErrorHook =
    std::function<void(QObject* owner, const EFIBError& error, TOnLostConnectAction& action)>;
TRestoreErrorHook& RestoreErrorHook();

// The explorer's restore-error routine around its dialog: an owner that is
// neither a registered database nor a host gets laCloseConnect; otherwise the
// prompt is shown the text naming the lost database ("sDBConnectLost", with its
// alias) or host ("sHostConnectLost", with host, port and connection type) and
// its choice becomes the action. Without a prompt the connection is closed.
using TRestoreErrorPrompt =
    std::function<void(QObject* owner, const QString& text, TOnLostConnectAction& action)>;
TRestoreErrorHook MakeRestoreErrorHook(TRestoreErrorPrompt prompt);

// The connection of one registered database or host: the data-access
// connection and the metadata transaction with counted brackets, the
// lost-connection state and a second short-lived connection.
class TConnectionController : public IConnectionInterface, public IConnectionController {
public:
    explicit TConnectionController(IConnectionOwner* owner);
    ~TConnectionController() override;
    TConnectionController(const TConnectionController&) = delete;
    TConnectionController& operator=(const TConnectionController&) = delete;

    static constexpr const char* MetadataTransactionName = "Harlock_Metadata_Internal_Transaction";

    // IBaseConnectionInterface
    bool HandleError(const QString& sqlText, const QString& message) override;
    TpFIBDatabase* GetDatabase() const override { return FConnection.get(); }
    bool IsConnectionLost() const override;
    TFIBTransaction* GetTransaction() const override { return FMetadataTransaction.get(); }
    void SetConnectionLost(bool value) override;

    // IConnectionInterface
    void Commit(bool force) override;
    void CommitRetaining() override;
    TConnectionErrorHandler GetErrorHandler() const override { return FErrorHandler; }
    QObject* GetOwner() const override { return FOwner ? FOwner->OwnerObject() : nullptr; }
    void Rollback(bool force) override;
    void RollbackRetaining() override;
    void SetErrorHandler(TConnectionErrorHandler handler) override
    {
        FErrorHandler = std::move(handler);
    }
    // Counted; the first attaches through the owner. While a lost connection waits
    // (detached, not yet restored or answered) it raises EConnectionLost instead.
    void Connect() override;
    void OpenSecondConnection() override;
    bool StartTransaction(bool useDataParams) override;
    void Disconnect() override;
    void CloseSecondConnection() override;

    // IConnectionController
    TpFIBDatabase* GetSecondDatabase() const override { return FSecondConnection.get(); }
    bool InTransaction() const override;
    void NotifyConnected() override;
    void NotifyDisconnected() override;
    void SetTransactionActive(bool value) override;

    int ConnectCount() const { return FConnectCount; }
    int TransactionCount() const { return FTransactionCount; }
    TFIBTransaction* GetSecondTransaction() const { return FSecondTransaction.get(); }

private:
    void EndTransaction(bool force, bool commit);
    void OnLostConnect(TpFIBDatabase& db, TOnLostConnectAction& action);
    void OnErrorRestoreConnect(TpFIBDatabase& db, const EFIBError& error,
                               TOnLostConnectAction& action);

    std::unique_ptr<TpFIBDatabase> FConnection;
    std::unique_ptr<TpFIBDatabase> FSecondConnection;
    bool FConnectionLost = false;
    IConnectionOwner* FOwner = nullptr;
    int32_t FConnectCount = 0;
    int32_t FTransactionCount = 0;
    std::unique_ptr<TFIBTransaction> FMetadataTransaction;
    TConnectionErrorHandler FErrorHandler;
    std::unique_ptr<TFIBTransaction> FSecondTransaction;
};

} // namespace harlock
