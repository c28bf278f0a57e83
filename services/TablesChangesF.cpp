/*
 * Reads the name and format number of each relation from RDB$RELATIONS on a worker thread and
 * lists them in a window, coloring those whose format exceeds a limit. The worker has a database
 * connection of its own and gathers rows in batches in a locked list; its queued signals make the
 * window collect them and update status, progress and caption. Each refresh gets a new run number,
 * which the signals carry, so that the window can drop those of an earlier worker. A refresh first
 * stops the previous worker and waits for it before replacing it.
 */
#include "services/TablesChangesF.h"

#include "foundation/locale/LanguageSource.h"
#include "services/MonitorWindowSupport.h"

#include "foundation/util/Exception.h"
#include "foundation/util/TolvCommonFunx.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <cmath>
#include <utility>

namespace harlock {

namespace {

// A batch is handed over at 256 rows or once 50 ms have passed, whichever comes first; the time is
// checked only after a row was read.
constexpr int kBatchRows = 256;
constexpr int kBatchMs = 50;

// The QPointer becomes null when the window is deleted, so ShowTableChanges then creates a new
// one.
QPointer<TfmTableChanges>& Global()
{
    static QPointer<TfmTableChanges> window;
    return window;
}

} // namespace

TTableChangesThread::TTableChangesThread(std::unique_ptr<TpFIBDatabase> database, int run)
    : FDatabase(std::move(database)), FRun(run)
{
}

// A QThread must not be destroyed while it runs, so the worker is stopped and waited for before
// the members it uses go away.
TTableChangesThread::~TTableChangesThread()
{
    Stop();
    wait();
}

void TTableChangesThread::Stop()
{
    // Set before the lock is taken: a worker still connecting has no operation to cancel, but
    // finds the flag once it checks it.
    FStop = true;
    // run() closes the connection under the same lock, so a cancel cannot meet a connection that
    // is being closed.
    QMutexLocker lock(&FLock);
    if (FOpen)
        FDatabase->CancelOperation();
}

QList<TTableFormat> TTableChangesThread::TakeRows()
{
    QMutexLocker lock(&FRowsLock);
    return std::exchange(FRows, {});
}

// Moves the batch into the shared list and leaves it empty for reuse. Rows is emitted only when
// the list was empty: if 256 rows are followed by 100 more before the window takes them, one
// signal delivers all 356.
void TTableChangesThread::HandRows(QList<TTableFormat>& batch)
{
    if (batch.isEmpty())
        return;
    bool first;
    {
        QMutexLocker lock(&FRowsLock);
        first = FRows.isEmpty();
        if (first)
            FRows.swap(batch);
        else
            FRows.append(std::move(batch));
    }
    // After the append the batch is in a moved-from state; clearing it makes it empty on both
    // paths.
    batch.clear();
    // A signal still on its way takes these rows too.
    if (first)
        emit Rows(FRun);
}

void TTableChangesThread::run()
{
    QString error;
    try {
        if (FStop) {
            emit Ended(FRun, QString());
            return;
        }
        // Opened outside the lock, so that Stop does not block behind a slow connect.
        FDatabase->Open();
        {
            QMutexLocker lock(&FLock);
            FOpen = true;
        }
        TFIBTransaction tr;
        tr.SetDefaultDatabase(FDatabase.get());
        tr.SetTRParams(MonitorReadParams());
        tr.StartTransaction();
        try {
            TFIBQuery q;
            q.SetDatabase(FDatabase.get());
            q.SetTransaction(&tr);
            q.SetSQLText(QStringLiteral("SELECT RDB$RELATION_NAME, RDB$FORMAT, RDB$RELATIONS.RDB$DB_KEY FROM "
                                        "RDB$RELATIONS ORDER BY RDB$RELATION_NAME"));
            emit Status(FRun, Loc("sPreparing", "Preparing..."));
            // The count only sizes the progress bar; the rows come from the query above.
            int64_t total = 0;
            {
                TFIBQuery count;
                count.SetDatabase(FDatabase.get());
                count.SetTransaction(&tr);
                count.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS"));
                count.ExecQuery();
                total = count.Eof() ? 0 : count.Fields(0).AsInt64();
                count.Close();
            }
            q.ExecQuery();
            emit Started(FRun, int(total));
            if (!FStop) {
                const int32_t step = CalcProgressStep(std::max<int64_t>(total, 0));
                emit Status(FRun, Loc("sPleaseWait", "Please wait..."));
                QList<TTableFormat> batch;
                QElapsedTimer since;
                since.start();
                int done = 0;
                while (!q.Eof() && !FStop) {
                    // With a hook set, the rows read so far are handed over first, so batches hold
                    // one row at most. The stop flag is checked again because it may have changed
                    // during the hook.
                    if (BeforeRow) {
                        HandRows(batch);
                        BeforeRow(done, FStop);
                        if (FStop)
                            break;
                    }
                    batch.append({q.Fields(0).AsString().trimmed(), q.Fields(1).AsInteger()});
                    ++done;
                    // A step of zero would make the modulo divide by zero, so it is tested first.
                    if (step > 0 && done % step == 0)
                        emit Progress(FRun, done);
                    if (batch.size() >= kBatchRows || since.elapsed() >= kBatchMs) {
                        HandRows(batch);
                        since.restart();
                    }
                    q.Next();
                }
                // Hands over the remainder, also after a stop: 600 quickly read rows arrive as
                // 256, 256 and 88.
                HandRows(batch);
            }
            q.Close();
            tr.Commit();
        } catch (...) {
            // The query objects are already destroyed by unwinding here; the transaction must end
            // before the connection is closed below.
            if (tr.Active())
                tr.Rollback();
            throw;
        }
    } catch (const Exception& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    {
        QMutexLocker lock(&FLock);
        if (FOpen) {
            try {
                FDatabase->Close();
            } catch (...) {
                FDatabase->ForceClose();
            }
            FOpen = false;
        }
    }
    // A cancelled statement can itself raise an error, so after a stop the error is dropped and
    // the window reports an interruption.
    emit Ended(FRun, FStop ? QString() : error);
}

TfmTableChanges::TfmTableChanges(QWidget* parent) : TfmBaseDBDependTool(parent)
{
    setObjectName(QStringLiteral("fmTableChanges"));
    SetObjectName(Loc("sTableChanges", "Table Altering Monitor"));
    resize(520, 560);
    auto* layout = Unpadded(new QVBoxLayout(ClientPanel()));
    tlTables = Named("tlTables", new QTreeWidget(ClientPanel()));
    tlTables->setHeaderLabels({QStringLiteral("Table Name"), QStringLiteral("Changes")});
    tlTables->setRootIsDecorated(false);
    tlTables->setUniformRowHeights(true);
    tlTables->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tlTables->header()->setStretchLastSection(false);
    layout->addWidget(tlTables);
    auto* status = new QHBoxLayout;
    lbStatus = Named("lbStatus", new QLabel(ClientPanel()));
    pbProgress = Named("pbProgress", new QProgressBar(ClientPanel()));
    pbProgress->hide();
    btCancel = Named("btCancel", new QPushButton(QStringLiteral("Cancel"), ClientPanel()));
    btCancel->hide();
    connect(btCancel, &QPushButton::clicked, this, [this] { StopRefresh(false); });
    status->addWidget(lbStatus, 1);
    status->addWidget(pbProgress);
    status->addWidget(btCancel);
    layout->addLayout(status);
    BuildMonitorBars(this, FBars, QStringLiteral("Tools"), QStringLiteral("ngTools"), QStringLiteral("Tools"),
                     {{&aRefreshObject, "aRefreshObject", "Refresh", nullptr, "F5", [this] { Refresh(); }}});
    aRefreshObject->SetHint(QStringLiteral("Refresh Object (F5)"));
}

TfmTableChanges::~TfmTableChanges() { StopRefresh(true); }

// The comparison must come before the base class takes the new database. Choosing the same
// database again does not restart the list.
void TfmTableChanges::SetDatabase(TMetaDatabase* database)
{
    const bool changed = !SameDatabase(GetDatabase(), database);
    TfmBaseDBDependTool::SetDatabase(database);
    if (changed)
        Refresh();
}

void TfmTableChanges::UpdateCaption()
{
    QString caption = Loc("sTableChanges", "Table Altering Monitor");
    if (TMetaDatabase* db = GetDatabase())
        caption += QStringLiteral(" - [%1]").arg(QString::fromUtf8(db->GetAlias()));
    if (IsRefreshing())
        caption = QStringLiteral("%1 - %2%").arg(caption, FPercent);
    setWindowTitle(caption);
    TfmBaseDBDependTool::UpdateCaption();
}

// Without wait, as from the Cancel button, the worker's queued Ended finishes the run later. With
// wait, the run is finished here and that Ended is ignored, as FFinished is set by then.
void TfmTableChanges::StopRefresh(bool wait)
{
    if (!FThread)
        return;
    if (!FFinished) {
        FThread->Stop();
        FInterrupted = true;
    }
    if (wait) {
        // The worker never waits for this thread, so the wait ends.
        FThread->wait();
        if (!FFinished)
            RunEnded(FRun, QString());
    }
}

void TfmTableChanges::Refresh()
{
    StopRefresh(true);
    tlTables->setUpdatesEnabled(false);
    tlTables->clear();
    tlTables->setUpdatesEnabled(true);
    // The worker has ended by now, so destroying it does not block.
    FThread.reset();
    FFinished = true;
    ++FRun; // what an earlier worker still has queued is dropped
    auto* db = qobject_cast<TIFDatabase*>(GetDatabase());
    TpFIBDatabase* source = db ? db->GetFIBDatabase() : nullptr;
    if (!source || !source->Connected()) {
        EndState();
        return;
    }
    // The worker gets a separate connection, so stopping it cancels nothing on the one the program
    // uses.
    FThread = std::make_unique<TTableChangesThread>(PrivateConnection(*source, QStringLiteral("dbTableChanges")), FRun);
    // Hook, connections and flags must all be in place before start(), since the worker may emit
    // at once.
    FThread->BeforeRow = BeforeRow;
    // The slots touch widgets and must run in the window's thread, hence the queued connections.
    connect(FThread.get(), &TTableChangesThread::Started, this, &TfmTableChanges::RunStarted, Qt::QueuedConnection);
    connect(FThread.get(), &TTableChangesThread::Status, this, &TfmTableChanges::RunStatus, Qt::QueuedConnection);
    connect(FThread.get(), &TTableChangesThread::Rows, this, &TfmTableChanges::RunRows, Qt::QueuedConnection);
    connect(FThread.get(), &TTableChangesThread::Progress, this, &TfmTableChanges::RunProgress, Qt::QueuedConnection);
    connect(FThread.get(), &TTableChangesThread::Ended, this, &TfmTableChanges::RunEnded, Qt::QueuedConnection);
    FInterrupted = false;
    FFinished = false;
    FPercent = QStringLiteral("0");
    UpdateCaption();
    FThread->start();
}

void TfmTableChanges::RunStarted(int run, int total)
{
    if (run != FRun)
        return;
    btCancel->show();
    pbProgress->show();
    // A maximum of 0 would turn the bar into a busy indicator, so an empty result uses 1.
    pbProgress->setRange(0, std::max(total, 1));
    pbProgress->setValue(0);
    FPercent = QStringLiteral("0");
    UpdateCaption();
}

void TfmTableChanges::RunStatus(int run, const QString& text)
{
    if (run == FRun)
        lbStatus->setText(text.section(QLatin1Char('\n'), 0, 0));
}

void TfmTableChanges::RunRows(int run)
{
    if (run == FRun && FThread)
        AddRows(FThread->TakeRows());
}

void TfmTableChanges::RunProgress(int run, int done)
{
    if (run != FRun)
        return;
    pbProgress->setValue(done);
    // Computed from the bar's value, as QProgressBar ignores values outside its range; the result
    // stays within 0 to 100. For 50 of 200 it is 25.
    FPercent = QString::number(std::lround(100.0 * pbProgress->value() / std::max(pbProgress->maximum(), 1)));
    UpdateCaption();
}

// Ends a run once, whether called by the queued signal or directly from StopRefresh. An
// interruption takes precedence over an error text.
void TfmTableChanges::RunEnded(int run, const QString& error)
{
    if (run != FRun || FFinished)
        return;
    FFinished = true;
    if (FInterrupted)
        lbStatus->setText(Loc("sInterrupted", "Interrupted by user!"));
    else if (error.isEmpty())
        lbStatus->setText(Loc("sCompletedSuccessfully", "Process completed successfully!"));
    else
        lbStatus->setText(Loc("sErrorFmt", "Error: %s").replace(QStringLiteral("%s"), error.section(QLatin1Char('\n'), 0, 0)));
    EndState();
}

// Also used when there is no connected database and so no run was started.
void TfmTableChanges::EndState()
{
    pbProgress->setValue(pbProgress->maximum());
    btCancel->hide();
    pbProgress->hide();
    FPercent = QStringLiteral("0");
    UpdateCaption();
}

void TfmTableChanges::AddRows(const QList<TTableFormat>& rows)
{
    auto* db = qobject_cast<TIFDatabase*>(GetDatabase());
    const bool system = db && db->SystemObjectOptions().testFlag(sooTables);
    tlTables->setUpdatesEnabled(false);
    for (const TTableFormat& row : rows) {
        // System tables are hidden unless the database's options show them; without a database
        // nothing is filtered. Hidden rows still count in the progress, which the worker reports.
        if (IsSystemObjectName(row.Name, Qt::CaseSensitive) && !system && db)
            continue;
        auto* item = new QTreeWidgetItem(tlTables, {row.Name, QString::number(row.Format)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // A format equal to the limit is not highlighted.
        if (row.Format > HighlightAbove)
            for (int c = 0; c < 2; ++c) {
                item->setBackground(c, Qt::red);
                item->setForeground(c, Qt::yellow);
            }
    }
    tlTables->setUpdatesEnabled(true);
}

QString TfmTableChanges::StatusText() const { return lbStatus->text(); }

TfmTableChanges* ShowTableChanges(TMetaDatabase* database)
{
    if (!database)
        return nullptr;
    QPointer<TfmTableChanges>& window = Global();
    if (!window)
        window = CreateForm<TfmTableChanges>();
    // Starts a refresh only if the window showed a different database; otherwise the existing list
    // is just brought to the front.
    window->SetDatabase(database);
    BringMonitorToFront(window);
    return window;
}

} // namespace harlock
