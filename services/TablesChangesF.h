#pragma once

// The table altering monitor: every table of a database with its format number (raised by
// each change of its structure), those close to the end of their numbers marked. A worker
// reads the list on a connection of its own and sends the rows in batches.

#include "shell/BaseDBDependF.h"

#include <QMutex>
#include <QThread>

#include <atomic>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace harlock {

class TBarManager;
class TpFIBDatabase;

struct TTableFormat {
    QString Name;
    int Format = 0;
};

class TTableChangesThread : public QThread {
    Q_OBJECT
public:
    TTableChangesThread(std::unique_ptr<TpFIBDatabase> database, int run);
    ~TTableChangesThread() override;
    // Asks the worker to stop and the server to end the running call.
    void Stop();
    bool Stopped() const { return FStop.load(); }
    // Called before each row is read (tests hold the worker there).
    std::function<void(int row, const std::atomic<bool>& stop)> BeforeRow;
    // The rows read since the last call; Rows says that there are some.
    QList<TTableFormat> TakeRows();

signals:
    void Started(int run, int total);
    void Status(int run, const QString& text);
    void Rows(int run);
    void Progress(int run, int done);
    void Ended(int run, const QString& error);

protected:
    void run() override;

private:
    // Hands the batch over under FRowsLock (the rows go through no event).
    void HandRows(QList<TTableFormat>& batch);

    QMutex FRowsLock;
    QList<TTableFormat> FRows;
    QMutex FLock;
    std::unique_ptr<TpFIBDatabase> FDatabase;
    bool FOpen = false;
    int FRun;
    std::atomic<bool> FStop{false};
};

class TfmTableChanges : public TfmBaseDBDependTool {
    Q_OBJECT
public:
    static constexpr int32_t WindowKind = 36;
    static constexpr int HighlightAbove = 250;

    explicit TfmTableChanges(QWidget* parent = nullptr);
    ~TfmTableChanges() override;

    int32_t GetObjectKind() const override { return WindowKind; }
    TBarManager* GetToolbars() const override { return FBars; }
    void InitHelpContext() override { HelpContext = 9302; }
    void SetDatabase(TMetaDatabase* database) override;
    void UpdateCaption() override;
    // Nothing to compile: the inherited command stays hidden.
    bool CanCompile() const override { return false; }
    void Refresh() override;
    bool IsRefreshing() const override { return FThread && !FFinished; }

    // Stops a running refresh; waits for the worker when asked.
    void StopRefresh(bool wait);
    // Adds the rows a refresh read (system tables only when the database shows them).
    void AddRows(const QList<TTableFormat>& rows);
    QString StatusText() const;
    QString Percent() const { return FPercent; }

    // Passed to each new worker (tests).
    std::function<void(int row, const std::atomic<bool>& stop)> BeforeRow;

    QTreeWidget* tlTables = nullptr;
    QLabel* lbStatus = nullptr;
    QProgressBar* pbProgress = nullptr;
    QPushButton* btCancel = nullptr;
    TAction* aRefreshObject = nullptr;

private:
    void RunStarted(int run, int total);
    void RunStatus(int run, const QString& text);
    void RunRows(int run);
    void RunProgress(int run, int done);
    void RunEnded(int run, const QString& error);
    void EndState();

    TBarManager* FBars = nullptr;
    std::unique_ptr<TTableChangesThread> FThread;
    int FRun = 0;
    QString FPercent = QStringLiteral("0");
    bool FInterrupted = false;
    bool FFinished = true;
};

TfmTableChanges* ShowTableChanges(TMetaDatabase* database);

} // namespace harlock

