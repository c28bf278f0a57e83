#pragma once

// The database monitor: what goes on inside one connected database, read from the server's
// monitoring tables (MON$ on Firebird, TMP$ on InterBase) on a private connection by a
// worker, with the remote-control actions run on the registered database's own connection.

#include "shell/BaseDBDependF.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <atomic>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTableView;

namespace harlock {

class TBarManager;
class TIFDatabase;
class TpFIBDatabase;

namespace dbinfo {

// The rows of one monitoring query, as read.
struct TMonitorRows {
    QStringList Columns;
    QList<QVariantList> Rows;
    int Column(const QString& name) const;
    QVariant Value(int row, const QString& column) const;
};

enum TPage { pgDatabase, pgTransactions, pgTriggers, pgStatements, pgUsers, pgProcedures, pgRelations, pgMemory };
constexpr int kPageCount = 8;

// The query of a page for the server kind (1 InterBase, 2 Firebird); empty when the kind has none.
QString PageSQL(int page, int serverKind, const QString& infoTable);
// The text shown for a Firebird code of a column on a page; other values unchanged.
QString DisplayText(int page, const QString& column, const QVariant& value);
// A monitoring identifier as an integer; none for a null or non-numeric value.
std::optional<qint64> IdentifierValue(const QVariant& value);
// The statement that cancels the statements; empty when no identifier is a number.
QString CancelStatementSQL(int serverKind, const QList<QVariant>& ids);
enum TRemoteAction { raCommit, raRollback, raShutdownUser, raCancelOperation };
// The InterBase statement of an action on the focused identifier (-1 when it is not a number).
QString RemoteActionSQL(TRemoteAction action, const QVariant& id);
// " Cache mgr/page buffers" and the others; empty for an unknown pool type.
QString PoolDescription(const QString& code);
// Whether the window lists a database of the server kind and version.
bool IsMonitorable(bool firebird21Capable, bool interBase7OrLater);

// The timer's decision on a tick.
struct TTick {
    bool Pause = false;
    bool Refresh = false;
    int NextMs = 0;
};
TTick DecideTick(bool statementsPage, int selectedStatements, int refreshIntervalSeconds);

class TRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void SetRows(int page, TMonitorRows rows);
    const TMonitorRows& Rows() const { return FRows; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    int FPage = 0;
    TMonitorRows FRows;
};

// The monitor's own worker: reads the page in view (and the pools while the memory page is
// shown) on the private connection, connecting it first when needed.
class TRefreshingThread : public QThread {
    Q_OBJECT
public:
    TRefreshingThread(TpFIBDatabase* database, QString infoTable, int serverKind, int page, bool memoryVisible);
    TMonitorRows PageRows;
    TMonitorRows PoolRows;
    QString Error;
    // The read ended because the connection to the server was lost.
    bool Lost = false;

protected:
    void run() override;

private:
    TpFIBDatabase* FDatabase;
    QString FInfoTable;
    int FServerKind;
    int FPage;
    bool FMemoryVisible;
};

// Reads a query's rows on the private connection in a transaction of its own.
TMonitorRows ReadRows(TpFIBDatabase& database, const QString& sql);

} // namespace dbinfo

class TfmDBInfo : public TfmBaseDBDependTool {
    Q_OBJECT
public:
    static constexpr int32_t WindowKind = 34;

    explicit TfmDBInfo(QWidget* parent = nullptr);
    ~TfmDBInfo() override;

    int32_t GetObjectKind() const override { return WindowKind; }
    TBarManager* GetToolbars() const override { return FBars; }
    void InitHelpContext() override { HelpContext = 9290; }
    void SetDatabase(TMetaDatabase* database) override;
    void UpdateCaption() override;
    bool IsDatabaseListed(TMetaDatabase* database) const override;
    void Refresh() override;
    // Nothing to compile: the inherited command stays hidden.
    bool CanCompile() const override { return false; }

    // Binds the window to a database: the private connection is opened by the first refresh.
    void Bind(TIFDatabase* database);
    // The kind and information table without a server (fake rows, tests and pictures).
    void BindOffline(int serverKind);
    // Shows rows as a refresh would have read them.
    void ShowRows(int page, dbinfo::TMonitorRows rows);
    int ServerKind() const { return FServerKind; }
    int ActivePage() const;
    void SetActivePage(int page);
    bool IsRefreshing() const override { return FThread && FThread->isRunning(); }
    bool Paused() const { return FPaused; }
    void SetPaused(bool paused);
    // One tick of the refresh timer (the timer calls it).
    void Tick();
    int NextInterval() const { return FTimer.interval(); }
    // The interval setting (the tool options when not set).
    std::function<int()> RefreshIntervalSetting;
    // Waits for a running refresh.
    void WaitForRefresh();
    // Ends a running refresh at once: its private connection is dropped (a silent server
    // never answers a cancel), then the read's end is waited for.
    void EndRefresh();
    int RefreshCount() const { return FRefreshCount; }

    // The private connection was lost: the rows read last stay, the window says so and
    // the next Refresh connects again.
    bool ConnectionLost() const { return FConnectionLost; }
    // What the window says above its pages about its last refresh (empty when it went well).
    QString RefreshMessage() const;

    void CancelStatements();
    void RunRemoteAction(dbinfo::TRemoteAction action);
    // What the remote-control actions send (tests read it).
    QStringList SentStatements;
    // Runs a remote-control statement on the monitored database (the server when not set).
    std::function<void(const QString& sql)> StatementRunner;

    QTabWidget* pcMain = nullptr;
    QLabel* laRefreshError = nullptr;
    QTableView* Views[dbinfo::kPageCount] = {};
    dbinfo::TRowsModel* Models[dbinfo::kPageCount] = {};
    QPlainTextEdit* edStatementSQL = nullptr;
    QPlainTextEdit* edCallSQL = nullptr;
    TAction* aPause = nullptr;
    TAction* aStart = nullptr;
    TAction* aRefresh = nullptr;
    TAction* aCommit = nullptr;
    TAction* aRollback = nullptr;
    TAction* aShutdownUser = nullptr;
    TAction* aCancelOperation = nullptr;
    TAction* aCancelStatement = nullptr;

protected:
    void ObjectActionsUpdate() override;

private:
    void RefreshDone();
    void ShowRefreshError(const QString& text);
    // Opens the private connection to the database and finds its information table.
    void OpenPrivate(TIFDatabase* database);
    void LayOutPages();
    void UpdateSQLPane();
    QVariant FocusedValue(int page, const QString& column) const;
    void ExecuteRemote(const QString& sql);
    int PageSelector(int tab) const;

    TBarManager* FBars = nullptr;
    TNavBarGroup* FRemoteGroup = nullptr;
    QPointer<TIFDatabase> FMonitored;
    std::unique_ptr<TpFIBDatabase> FPrivate;
    std::unique_ptr<dbinfo::TRefreshingThread> FThread;
    QString FInfoTable;
    int FServerKind = 0;
    bool FPaused = false;
    bool FConnectionLost = false;
    QTimer FTimer;
    int FRefreshCount = 0;
    QList<int> FTabPages;
};

// Brings the one database monitor to the front, bound to the database.
TfmDBInfo* ShowDatabaseMonitor(TMetaDatabase* database);

} // namespace harlock
