/*
 * Polls the monitoring tables of one database over a private connection and shows them in tabbed
 * grids. SetDatabase leads through Bind to OpenPrivate, which finds the table that answers and so
 * sets FServerKind: 1 for the TMP$ tables, 2 for the MON$ tables. Refresh then starts a
 * TRefreshingThread for the active page, and RefreshDone hands its rows to ShowRows in the
 * window's thread. A single-shot timer repeats this through Tick. The worker uses FPrivate by
 * plain pointer, so EndRefresh has to come before that connection is closed or replaced. Remote
 * actions are sent over the monitored database's own connection.
 */
#include "services/DBInfoF.h"

#include "foundation/locale/LanguageSource.h"
#include "services/MonitorWindowSupport.h"

#include "shell/dialogs/dnDialogs.h"

#include "foundation/util/Exception.h"
#include "platform/Exception.h"
#include "platform/SanitizerSync.h"
#include "ibmodel/IBMeta.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibErrors.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "settings/IBOptions.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"

#include <QBoxLayout>
#include <QDynamicPropertyChangeEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QtCharts/QChartView>
#include <QtCharts/QPieSeries>

namespace harlock {

namespace dbinfo {

// Names are compared without case, and the first match counts when a query returns the same name
// twice.
int TMonitorRows::Column(const QString& name) const
{
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A row or column out of range, or a name the query did not return, gives an invalid QVariant, so
// callers such as FocusedValue need no checks of their own.
QVariant TMonitorRows::Value(int row, const QString& column) const
{
    const int c = Column(column);
    if (row < 0 || row >= Rows.size() || c < 0 || c >= Rows[row].size())
        return {};
    return Rows[row][c];
}

// An empty result means that the page has no query for this server kind; ReadRows turns it into an
// empty set of rows without touching the server.
QString PageSQL(int page, int serverKind, const QString& infoTable)
{
    const bool fb = serverKind == 2;
    switch (page) {
    case pgDatabase:
        return infoTable.isEmpty() ? QString() : QStringLiteral("SELECT * FROM ") + infoTable;
    case pgTransactions:
        // The join brings in the user and the remote end of each transaction. It is an inner join,
        // so a row whose attachment id finds no match is left out.
        return fb ? QStringLiteral("select T.*, A.MON$USER, A.MON$REMOTE_PROTOCOL, A.MON$REMOTE_ADDRESS from "
                                   "MON$TRANSACTIONS T, MON$ATTACHMENTS A where A.MON$ATTACHMENT_ID = "
                                   "T.MON$ATTACHMENT_ID")
                  : QStringLiteral("select T.*, A.TMP$USER from TMP$TRANSACTIONS T, TMP$ATTACHMENTS A where "
                                   "A.TMP$ATTACHMENT_ID = T.TMP$ATTACHMENT_ID");
    case pgStatements:
        return fb ? QStringLiteral("select S.*, A.MON$USER, A.MON$REMOTE_PROTOCOL, A.MON$REMOTE_ADDRESS from "
                                   "MON$STATEMENTS S, MON$ATTACHMENTS A where A.MON$ATTACHMENT_ID = "
                                   "S.MON$ATTACHMENT_ID")
                  : QStringLiteral("select S.*, A.TMP$USER from TMP$STATEMENTS S, TMP$ATTACHMENTS A where "
                                   "A.TMP$ATTACHMENT_ID = S.TMP$ATTACHMENT_ID");
    case pgUsers:
        return fb ? QStringLiteral("select * from MON$ATTACHMENTS") : QStringLiteral("select * from TMP$ATTACHMENTS");
    case pgProcedures:
        return fb ? QStringLiteral("select C.*, A.MON$USER, S.MON$SQL_TEXT from MON$CALL_STACK C, MON$STATEMENTS S, "
                                   "MON$ATTACHMENTS A where S.MON$STATEMENT_ID = C.MON$STATEMENT_ID and "
                                   "A.MON$ATTACHMENT_ID = S.MON$ATTACHMENT_ID")
                  : QStringLiteral("select * from TMP$PROCEDURES");
    case pgRelations:
        return serverKind == 1 ? QStringLiteral("select * from TMP$RELATIONS") : QString();
    case pgTriggers:
        return serverKind == 1 ? QStringLiteral("select * from TMP$TRIGGERS") : QString();
    case pgMemory:
        // ShowRows reads the sum by the alias MEM, so the two names must stay the same.
        return serverKind == 1
                   ? QStringLiteral("SELECT TMP$TYPE, sum(TMP$POOL_MEMORY) as MEM FROM TMP$POOLS group by TMP$TYPE")
                   : QString();
    }
    return {};
}

// Turns the number codes of known MON$ columns into words and returns everything else as trimmed
// text. MON$STATE "1" becomes "ACTIVE", while "2" becomes "CANCELLED" on the statements page and
// stays "2" elsewhere. A null gives an empty string.
QString DisplayText(int page, const QString& column, const QVariant& value)
{
    if (value.isNull())
        return {};
    const QString text = value.toString().trimmed();
    const QString c = column.toUpper();
    // Stays false for text that is not a whole number; the branches below are then skipped and the
    // text is shown as it came.
    bool ok = false;
    const int code = text.toInt(&ok);
    if (c == QLatin1String("MON$STATE") && ok) {
        if (code == 0)
            return QStringLiteral("IDLE");
        if (code == 1)
            return QStringLiteral("ACTIVE");
        if (code == 2 && page == pgStatements)
            return QStringLiteral("CANCELLED");
    } else if (c == QLatin1String("MON$ISOLATION_MODE") && ok) {
        static const char* const modes[] = {"CONSISTENCY", "CONCURRENCY", "READ COMMITTED RECORD VERSION",
                                            "READ COMMITTED NO RECORD VERSION"};
        // The bounds protect the table lookup: 3 is its last entry, and a 4 falls through and is
        // shown as "4".
        if (code >= 0 && code <= 3)
            return QString::fromLatin1(modes[code]);
    } else if (c == QLatin1String("MON$LOCK_TIMEOUT") && ok) {
        if (code == -1)
            return QStringLiteral("INFINITE WAIT");
        if (code == 0)
            return QStringLiteral("NO WAIT");
        // Other values are a wait time: "10" is shown as "Timeout 10".
        return QStringLiteral("Timeout ") + text;
    } else if ((c == QLatin1String("MON$READ_ONLY") || c == QLatin1String("MON$AUTO_COMMIT") ||
                c == QLatin1String("MON$AUTO_UNDO")) &&
               ok) {
        if (code == 0)
            return QStringLiteral("N");
        if (code == 1)
            return QStringLiteral("Y");
    }
    return text;
}

// The value is parsed from its text because ReadRows stores numbers as strings. " 12 " gives 12;
// null, blank and "12a" give nullopt, which is different from an id of 0.
std::optional<qint64> IdentifierValue(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    bool ok = false;
    const qint64 id = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

// Each id is parsed and written out again as a number, so the IN list holds numbers alone. The ids
// 5, null and 9 give "IN ( 5, 9 )". When no id is usable the result is empty, and CancelStatements
// then sends nothing.
QString CancelStatementSQL(int serverKind, const QList<QVariant>& ids)
{
    QStringList list;
    for (const QVariant& v : ids)
        if (const auto id = IdentifierValue(v))
            list << QString::number(*id);
    if (list.isEmpty())
        return {};
    const QString joined = list.join(QStringLiteral(", "));
    if (serverKind == 2)
        return QStringLiteral("delete from MON$STATEMENTS where MON$STATEMENT_ID IN ( %1 )").arg(joined);
    return QStringLiteral("update TMP$STATEMENTS set TMP$STATE = 'CANCEL' where TMP$STATEMENT_ID IN ( %1 )").arg(joined);
}

QString RemoteActionSQL(TRemoteAction action, const QVariant& id)
{
    // An id that is not a number becomes -1, which keeps the statement complete: the text ends in
    // "= -1" and not in a bare "=".
    const QString value = QString::number(IdentifierValue(id).value_or(-1));
    switch (action) {
    case raCommit:
        return QStringLiteral("update TMP$TRANSACTIONS set TMP$STATE = 'COMMIT' where TMP$TRANSACTION_ID = ") + value;
    case raRollback:
        return QStringLiteral("update TMP$TRANSACTIONS set TMP$STATE = 'ROLLBACK' where TMP$TRANSACTION_ID = ") + value;
    case raShutdownUser:
        return QStringLiteral("update TMP$ATTACHMENTS set TMP$STATE = 'SHUTDOWN' where TMP$ATTACHMENT_ID = ") + value;
    case raCancelOperation:
        return QStringLiteral("update TMP$ATTACHMENTS set TMP$STATE = 'CANCEL' where TMP$ATTACHMENT_ID = ") + value;
    }
    return {};
}

QString PoolDescription(const QString& code)
{
    static const struct {
        const char* Code;
        const char* Key;
        const char* Text;
    } pools[] = {
        {"CCH", "sCCH", " Cache mgr/page buffers"}, {"IRQ", "sIRQ", " Int. metadata queries"},
        {"PRM", "sPRM", " Metadata structures"},    {"REQ", "sREQ", " User queries"},
        {"SQL", "sSQL", " SQL statements"},         {"SRT", "sSRT", " Sort memory blocks"},
        {"TRA", "sTRA", " Transaction manager"},    {"TRG", "sTRG", " Trigger requests"},
    };
    // The code is trimmed before the comparison, so "SQL  " finds the SQL entry. An unknown code
    // has no description and gives an empty string.
    for (const auto& p : pools)
        if (code.trimmed() == QLatin1String(p.Code))
            return Loc(p.Key, p.Text);
    return {};
}

bool IsMonitorable(bool firebird21Capable, bool interBase7OrLater) { return firebird21Capable || interBase7OrLater; }

// Decides what one timer tick does. An interval of 10 asks for a refresh and the next tick after
// 10000 ms. An interval of 0 turns refreshing off but still ticks every 5000 ms, so a changed
// setting takes effect without a restart. Two or more selected statements pause the monitor,
// whatever the interval, so that the rows being picked stay put.
TTick DecideTick(bool statementsPage, int selectedStatements, int refreshIntervalSeconds)
{
    if (statementsPage && selectedStatements > 1)
        return {true, false, 0};
    if (refreshIntervalSeconds > 0)
        return {false, true, refreshIntervalSeconds * 1000};
    return {false, false, 5000};
}

// ---- rows model

namespace {

// The columns each Firebird page shows; InterBase pages show all.
const QStringList& FirebirdColumns(int page)
{
    // Returned for pages without a list of their own; ShowRows takes an empty list as "hide
    // nothing".
    static const QStringList none;
    static const QStringList transactions = {
        "MON$TRANSACTION_ID", "MON$USER",       "MON$STATE",       "MON$TIMESTAMP",
        "MON$REMOTE_PROTOCOL", "MON$REMOTE_ADDRESS", "MON$ISOLATION_MODE", "MON$LOCK_TIMEOUT",
        "MON$READ_ONLY",      "MON$AUTO_COMMIT", "MON$AUTO_UNDO"};
    static const QStringList statements = {"MON$STATEMENT_ID", "MON$ATTACHMENT_ID", "MON$USER", "MON$STATE",
                                           "MON$TIMESTAMP", "MON$REMOTE_PROTOCOL", "MON$REMOTE_ADDRESS"};
    static const QStringList users = {"MON$ATTACHMENT_ID", "MON$USER",          "MON$ROLE",
                                      "MON$TIMESTAMP",     "MON$SERVER_PID",    "MON$REMOTE_PID",
                                      "MON$STATE",         "MON$REMOTE_PROTOCOL", "MON$REMOTE_ADDRESS",
                                      "MON$CHARACTER_SET_ID", "MON$GARBAGE_COLLECTION"};
    static const QStringList calls = {"MON$CALL_ID",   "MON$USER",      "MON$CALLER_ID",   "MON$OBJECT_NAME",
                                      "MON$OBJECT_TYPE", "MON$TIMESTAMP", "MON$SOURCE_LINE", "MON$SOURCE_COLUMN"};
    switch (page) {
    case pgTransactions:
        return transactions;
    case pgStatements:
        return statements;
    case pgUsers:
        return users;
    case pgProcedures:
        return calls;
    }
    return none;
}

} // namespace

void TRowsModel::SetRows(int page, TMonitorRows rows)
{
    // The page changes inside the reset together with the rows, because rowCount, columnCount and
    // data all choose their shape by it. The reset also drops the view's focus and selection,
    // which is why ShowRows notes them beforehand.
    beginResetModel();
    FPage = page;
    FRows = std::move(rows);
    endResetModel();
}

int TRowsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // The database page turns its single record on its side: a record of 20 columns is shown as 20
    // rows of name and value. Without a record there are no rows, even when the column names are
    // known.
    if (FPage == pgDatabase)
        return FRows.Rows.isEmpty() ? 0 : int(FRows.Columns.size());
    return int(FRows.Rows.size());
}

int TRowsModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return FPage == pgDatabase ? 2 : int(FRows.Columns.size());
}

QVariant TRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::UserRole))
        return {};
    if (FPage == pgDatabase) {
        const QString column = FRows.Columns.value(index.row());
        // The first column is the field's name for either role; the second takes the value from
        // record 0, the one record shown here.
        if (index.column() == 0)
            return column;
        const QVariant v = FRows.Value(0, column);
        return role == Qt::UserRole ? v : QVariant(DisplayText(FPage, column, v));
    }
    const QVariant v = FRows.Rows.value(index.row()).value(index.column());
    // Qt::UserRole gives the value as read, the display role the text with its codes turned into
    // words.
    return role == Qt::UserRole ? v : QVariant(DisplayText(FPage, FRows.Columns.value(index.column()), v));
}

QVariant TRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (FPage == pgDatabase)
        return section == 0 ? QStringLiteral("Name") : QStringLiteral("Value");
    return FRows.Columns.value(section);
}

// ---- reading

TMonitorRows ReadRows(TpFIBDatabase& database, const QString& sql)
{
    TMonitorRows rows;
    if (sql.isEmpty())
        return rows;
    // Each read has its own transaction. Firebird fixes the content of the MON$ tables at their
    // first use in a transaction, so a transaction kept open would go on showing the same old
    // state.
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&database);
    tr.SetTRParams(MonitorReadParams());
    tr.StartTransaction();
    try {
        TFIBQuery q;
        q.SetDatabase(&database);
        q.SetTransaction(&tr);
        q.SetSQLText(sql);
        q.ExecQuery();
        // The column names are taken before the first row, so an empty result still gives the grid
        // its headers.
        for (int i = 0; i < q.FieldCount(); ++i)
            rows.Columns << q.Fields(i).Name().trimmed();
        while (!q.Eof()) {
            QVariantList row;
            for (int i = 0; i < q.FieldCount(); ++i) {
                TFIBXSQLVAR& f = q.Fields(i);
                // Null is tested first and kept as an invalid QVariant, which DisplayText shows as
                // nothing. Other values are stored as text, numbers included; blob text keeps its
                // blanks while plain text loses its padding.
                if (f.IsNull())
                    row << QVariant();
                else if (f.IsBlob())
                    row << QVariant(f.AsBlobText());
                else if (f.IsText())
                    row << QVariant(f.AsString().trimmed());
                else
                    row << QVariant(f.AsString());
            }
            rows.Rows << row;
            q.Next();
        }
        q.Close();
        tr.Commit();
    } catch (...) {
        // A failure may come when the transaction has already ended, hence the test. The error
        // goes on to the caller, so half-read rows are not returned.
        if (tr.Active())
            tr.Rollback();
        throw;
    }
    return rows;
}

// The connection is borrowed, not owned: it has to stay alive until run has ended, which the
// window sees to through EndRefresh.
TRefreshingThread::TRefreshingThread(TpFIBDatabase* database, QString infoTable, int serverKind, int page,
                                     bool memoryVisible)
    : FDatabase(database), FInfoTable(std::move(infoTable)), FServerKind(serverKind), FPage(page),
      FMemoryVisible(memoryVisible)
{
}

// Runs in the worker thread and leaves its outcome in PageRows, PoolRows, Error and Lost for
// RefreshDone to pick up. All exceptions are caught here, because one that left run would end the
// program.
void TRefreshingThread::run()
{
    try {
        PageRows = ReadRows(*FDatabase, PageSQL(FPage, FServerKind, FInfoTable));
        if (FMemoryVisible)
            PoolRows = ReadRows(*FDatabase, PageSQL(pgMemory, FServerKind, FInfoTable));
    } catch (const std::exception& error) {
        // Exception carries its own Message; other standard exceptions offer what(), read as
        // UTF-8.
        const auto* e = dynamic_cast<const Exception*>(&error);
        Error = e ? e->Message() : QString::fromUtf8(error.what());
        // Tells a broken connection from a failed query: the first makes the next Refresh connect
        // anew, the second is simply shown.
        Lost = IsConnectionLostError(error);
    } catch (...) {
        Error = QStringLiteral("refresh failed");
    }
    // Last: the rows are the window's once the thread has ended (see TfmDBInfo's acquires).
    SanitizerRelease(this);
}

} // namespace dbinfo

using namespace dbinfo;

namespace {

QPointer<TfmDBInfo>& Global()
{
    static QPointer<TfmDBInfo> window;
    return window;
}

// Indexed by the page number and not by the tab position, so the order has to follow the pg
// constants.
const char* const kPageCaptions[kPageCount] = {"Database", "Transactions", "Triggers", "Statements",
                                               "Users",    "Procedures",   "Relations", "Memory usage"};

} // namespace

// Builds a model and a grid for every page at once, whatever the server; LayOutPages later puts
// those that fit the server kind into tabs. The window starts without a connection, and its first
// ticks find nothing to read until SetDatabase has bound one.
TfmDBInfo::TfmDBInfo(QWidget* parent) : TfmBaseDBDependTool(parent)
{
    setObjectName(QStringLiteral("fmDBInfo"));
    SetObjectName(Loc("sDBInfo", "Database monitor"));
    resize(860, 560);
    auto* layout = Unpadded(new QVBoxLayout(ClientPanel()));
    // What went wrong with the last refresh; hidden while refreshes go well.
    laRefreshError = Named("laRefreshError", new QLabel(ClientPanel()));
    laRefreshError->setWordWrap(true);
    laRefreshError->setContentsMargins(6, 4, 6, 4);
    laRefreshError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    laRefreshError->hide();
    layout->addWidget(laRefreshError);
    pcMain = Named("pcMain", new QTabWidget(ClientPanel()));
    layout->addWidget(pcMain);
    for (int page = 0; page < kPageCount; ++page) {
        Models[page] = new TRowsModel(this);
        auto* view = new QTableView;
        view->setObjectName(QStringLiteral("grid") + QString::number(page));
        view->setModel(Models[page]);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Several statements can be cancelled together, so their grid takes a multiple selection;
        // the other actions work on the one focused row.
        view->setSelectionMode(page == pgStatements ? QAbstractItemView::ExtendedSelection
                                                    : QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->verticalHeader()->hide();
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
        view->setWordWrap(false);
        view->horizontalHeader()->setStretchLastSection(true);
        Views[page] = view;
    }
    Views[pgDatabase]->horizontalHeader()->setStretchLastSection(true);
    Views[pgDatabase]->horizontalHeader()->setMinimumSectionSize(60);
    // Puts a grid above a read-only text pane at a stretch of 3 to 1 and stores the pane in the
    // member passed by reference. The splitter is the widget that goes into the tab.
    auto withPane = [](QTableView* view, QPlainTextEdit*& pane, const char* name) {
        auto* split = new QSplitter(Qt::Vertical);
        split->addWidget(view);
        pane = new QPlainTextEdit;
        pane->setObjectName(QString::fromLatin1(name));
        pane->setReadOnly(true);
        split->addWidget(pane);
        split->setStretchFactor(0, 3);
        split->setStretchFactor(1, 1);
        return split;
    };
    // The property names the widget that stands for the grid in its tab. LayOutPages and the
    // destructor look it up; pages without it use the grid itself.
    Views[pgStatements]->setProperty("pageWidget",
                                     QVariant::fromValue<QObject*>(withPane(Views[pgStatements], edStatementSQL, "edStatementSQL")));
    Views[pgProcedures]->setProperty("pageWidget",
                                     QVariant::fromValue<QObject*>(withPane(Views[pgProcedures], edCallSQL, "edCallSQL")));
    // The memory page: the pool memory by pool type.
    auto* chart = new QChart;
    chart->setObjectName(QStringLiteral("chMemory"));
    // The pie series is added empty here, since ShowRows fills the chart's first series and does
    // not make one.
    chart->addSeries(new QPieSeries(chart));
    chart->legend()->setAlignment(Qt::AlignRight);
    auto* chartView = Named("cvMemory", new QChartView(chart));
    Views[pgMemory]->setProperty("pageWidget", QVariant::fromValue<QObject*>(chartView));

    BuildMonitorBars(this, FBars, QStringLiteral("Tools"), QStringLiteral("ngMonitor"), QStringLiteral("Monitor"),
                     {
                         {&aPause, "aPause", "Pause Monitor", nullptr, nullptr, [this] { SetPaused(true); }},
                         {&aStart, "aStart", "Start Monitor", nullptr, nullptr, [this] { SetPaused(false); }},
                         {&aRefresh, "aRefreshMonitor", "Refresh", nullptr, "F5", [this] { Refresh(); }},
                     });
    BuildMonitorBars(this, FBars, QStringLiteral("Tools"), QStringLiteral("ngRemoteControl"),
                     QStringLiteral("Remote Control"),
                     {
                         {&aCommit, "aCommitTransaction", "Commit Transaction", nullptr, nullptr,
                          [this] { RunRemoteAction(raCommit); }},
                         {&aRollback, "aRollbackTransaction", "Rollback Transaction", nullptr, nullptr,
                          [this] { RunRemoteAction(raRollback); }},
                         {&aShutdownUser, "aShutdownUser", "Shutdown User", nullptr, nullptr,
                          [this] { RunRemoteAction(raShutdownUser); }},
                         {&aCancelOperation, "aCancelOperation", "Cancel Current Operation", nullptr, nullptr,
                          [this] { RunRemoteAction(raCancelOperation); }},
                         {&aCancelStatement, "aCancelStatement", "Cancel Statement", nullptr, nullptr,
                          [this] { CancelStatements(); }},
                     },
                     &FRemoteGroup);
    connect(pcMain, &QTabWidget::currentChanged, this, [this] {
        ObjectActionsUpdate();
        Refresh();
    });
    // setModel gave the view this selection model. Setting another model on the view later would
    // replace it and lose the connection.
    connect(Views[pgStatements]->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { UpdateSQLPane(); });
    connect(Views[pgProcedures]->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { UpdateSQLPane(); });
    // A single shot lets Tick choose the next interval each time and start the timer again when
    // its work is done.
    FTimer.setSingleShot(true);
    FTimer.setInterval(1000);
    connect(&FTimer, &QTimer::timeout, this, &TfmDBInfo::Tick);
    LayOutPages();
    FTimer.start();
}

// The order matters: the timer stops first so that no new refresh starts, then the worker is ended
// and dropped, and after that the connection it read from is closed.
TfmDBInfo::~TfmDBInfo()
{
    FTimer.stop();
    EndRefresh();
    FThread.reset();
    if (FPrivate && FPrivate->Connected()) {
        try {
            // Close may fail on a broken connection. The error must not leave the destructor, so
            // the connection is then closed by force.
            FPrivate->Close();
        } catch (...) {
            FPrivate->ForceClose();
        }
    }
    // The pages the server kind left out of the tabs have no parent.
    for (QTableView* view : Views) {
        if (!view)
            continue;
        // Read before the view is deleted, because the property lives on the view. The memory page
        // needs both deletes when it was not laid out: its chart view stands in the tab in place
        // of the grid, and the grid itself has no parent.
        auto* holder = qobject_cast<QWidget*>(view->property("pageWidget").value<QObject*>());
        if (!view->parent())
            delete view;
        if (holder && !holder->parent())
            delete holder;
    }
}

// A tab index out of range, such as the -1 of an empty tab bar, counts as the database page.
int TfmDBInfo::PageSelector(int tab) const { return FTabPages.value(tab, pgDatabase); }

int TfmDBInfo::ActivePage() const { return PageSelector(pcMain->currentIndex()); }

// A page that the current server kind does not show is ignored and the active tab stays.
void TfmDBInfo::SetActivePage(int page)
{
    const int tab = int(FTabPages.indexOf(page));
    if (tab >= 0)
        pcMain->setCurrentIndex(tab);
}

// Rebuilds the tabs for FServerKind and keeps FTabPages in step with them, entry i being the page
// of tab i. Kind 2 gets five tabs, the last one captioned "Call stack"; kind 1 gets eight.
void TfmDBInfo::LayOutPages()
{
    // Blocked because removing and adding tabs changes the current one, and each change would
    // otherwise call Refresh with FTabPages half filled.
    const QSignalBlocker block(pcMain);
    while (pcMain->count())
        pcMain->removeTab(0);
    FTabPages.clear();
    const bool ib = FServerKind == 1;
    QList<int> pages = {pgDatabase, pgTransactions, pgStatements, pgUsers, pgProcedures};
    if (ib)
        pages << pgRelations << pgTriggers << pgMemory;
    for (int page : pages) {
        QWidget* widget = Views[page];
        if (auto* holder = qobject_cast<QWidget*>(Views[page]->property("pageWidget").value<QObject*>()))
            widget = holder;
        QString caption = QString::fromLatin1(kPageCaptions[page]);
        if (page == pgProcedures && !ib)
            caption = QStringLiteral("Call stack");
        pcMain->addTab(widget, caption);
        FTabPages << page;
    }
    pcMain->setCurrentIndex(0);
    // The blocked signal would have done this, so it is called by hand.
    ObjectActionsUpdate();
}

// Lays out the pages for a server kind and empties them without opening a connection.
void TfmDBInfo::BindOffline(int serverKind)
{
    FServerKind = serverKind;
    FInfoTable = serverKind == 1 ? QStringLiteral("TMP$DATABASE") : QStringLiteral("MON$DATABASE");
    for (TRowsModel* model : Models)
        model->SetRows(0, {});
    LayOutPages();
}

// Moves the monitor to another database, or just ends it when given null. OpenPrivate may throw;
// FPrivate is then null, and SetDatabase binds again even for the same database.
void TfmDBInfo::Bind(TIFDatabase* database)
{
    // The worker is ended and dropped before FPrivate goes, since it reads through that very
    // connection.
    EndRefresh();
    FThread.reset();
    FMonitored = database;
    if (FPrivate && FPrivate->Connected())
        FPrivate->ForceClose();
    FPrivate.reset();
    if (!database)
        return;
    OpenPrivate(database);
    for (TRowsModel* model : Models)
        model->SetRows(0, {});
    LayOutPages();
    UpdateCaption();
    Refresh();
}

// Opens a second connection to the monitored database and finds out which monitoring table it has.
// FPrivate, FInfoTable and FServerKind are set after success alone; a failure or a cancel leaves
// by an exception.
void TfmDBInfo::OpenPrivate(TIFDatabase* database)
{
    TpFIBDatabase* source = database->GetFIBDatabase();
    if (!source || !source->Connected())
        throw Exception(QStringLiteral("The database is not connected"));
    // This is a first guess from the version. The table that can be read decides in the end.
    const int kind = database->IsInterBase7OrLater() ? 1 : 2;
    // The connect is shared with its worker: one that a silent server holds is left to
    // end by itself after Cancel and its bound, and frees the connection then.
    struct TOpen {
        std::unique_ptr<TpFIBDatabase> Db;
        QString Table;
        // Runs when the last holder lets go, be it this method or a worker that outlived it. After
        // a success Db has been moved out, and there is nothing left to close.
        ~TOpen()
        {
            if (Db && Db->Connected())
                Db->ForceClose();
        }
    };
    auto open = std::make_shared<TOpen>();
    open->Db = PrivateConnection(*source, QStringLiteral("dbMonitor"));
    TpFIBDatabase* db = open->Db.get();
    const bool done = RunServerWork(
        [open, db, kind] {
            db->Open();
            const QString first = kind == 1 ? QStringLiteral("TMP$DATABASE") : QStringLiteral("MON$DATABASE");
            // For kind 2 MON$DATABASE is tried first and TMP$DATABASE next; the first that can be
            // read is kept. A failed read is no error until both have been tried.
            for (const QString& candidate : {first, QStringLiteral("TMP$DATABASE")}) {
                try {
                    ReadRows(*db, QStringLiteral("SELECT * FROM ") + candidate);
                    open->Table = candidate;
                    return;
                } catch (const Exception&) {
                }
            }
            throw Exception(Loc("sUpdErrorFindingTable", "Can`t find database information table"));
        },
        [db] { db->CancelOperation(); }, this, 300, {}, [db] { db->DropConnection(); }, true);
    // A cancel becomes an EQuietException, which Refresh and ShowDatabaseMonitor catch apart from
    // real errors so that no error box appears.
    if (!done)
        throw EQuietException(QString());
    FPrivate = std::move(open->Db);
    const QString table = open->Table;
    FInfoTable = table;
    FServerKind = table == QLatin1String("TMP$DATABASE") ? 1 : 2;
    FConnectionLost = false;
    ShowRefreshError({});
}

void TfmDBInfo::SetDatabase(TMetaDatabase* database)
{
    // Compared before the inherited call, which changes what GetDatabase returns. Choosing the
    // same database again keeps the connection and the rows, unless there is no private
    // connection.
    const bool changed = !SameDatabase(GetDatabase(), database);
    TfmBaseDBDependTool::SetDatabase(database);
    if (changed || !FPrivate)
        Bind(qobject_cast<TIFDatabase*>(database));
}

// Offers connected databases with monitoring tables: Firebird 2.1 or later, InterBase 7 or later.
bool TfmDBInfo::IsDatabaseListed(TMetaDatabase* database) const
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    return db && db->GetConnected() && IsMonitorable(db->IsFirebird21Capable(), db->IsInterBase7OrLater());
}

void TfmDBInfo::UpdateCaption()
{
    QString caption = Loc("sDBInfo", "Database monitor");
    if (TMetaDatabase* db = GetDatabase())
        caption += QStringLiteral(" - [%1]").arg(QString::fromUtf8(db->GetAlias()));
    setWindowTitle(caption);
    TfmBaseDBDependTool::UpdateCaption();
}

// Starts one read of the active page and returns at once; the rows arrive through RefreshDone. A
// call during a running read does nothing, so one worker at a time uses FPrivate. That check also
// makes it possible to replace FThread below, as a QThread must not be destroyed while it runs.
void TfmDBInfo::Refresh()
{
    if (IsRefreshing())
        return;
    if (FConnectionLost && FMonitored) {
        // A lost private connection is made anew; the pages and their rows stay meanwhile.
        try {
            if (FPrivate && FPrivate->Connected())
                FPrivate->ForceClose();
            // Dropped before the new attempt, so a failed one leaves no half-dead connection
            // behind. FConnectionLost stays set then, and the next Refresh comes this way again.
            FPrivate.reset();
            OpenPrivate(FMonitored);
        } catch (const EQuietException&) {
            // Cancelled: the window says so, and the next Refresh tries again.
            ShowRefreshError(ConnectionLostText() +
                             Loc("sDBInfoRefreshReconnects", ". Refresh connects again."));
            return;
        } catch (const std::exception& error) {
            const auto* e = dynamic_cast<const Exception*>(&error);
            ShowRefreshError(ConnectionLostText() + QStringLiteral(". ") +
                             (e ? e->Message() : QString::fromUtf8(error.what())));
            return;
        }
    }
    if (!FPrivate || !FPrivate->Connected())
        return;
    const int page = ActivePage();
    const bool memory = page == pgMemory;
    if (FThread)
        SanitizerAcquire(FThread.get());
    // For the memory page the worker reads the database page as its main query and the pools as
    // the second one.
    FThread = std::make_unique<TRefreshingThread>(FPrivate.get(), FInfoTable, FServerKind,
                                                  memory ? int(pgDatabase) : page, memory);
    // Records which page was asked for: the user may change tabs during the read, and the rows
    // still have to land in their own grid.
    FThread->setProperty("page", page);
    // The end of an earlier refresh may come after this one started: it is not this one's.
    connect(FThread.get(), &QThread::finished, this, [this, thread = QPointer<QThread>(FThread.get())] {
        if (thread && thread == FThread.get())
            RefreshDone();
    });
    FThread->start();
}

void TfmDBInfo::EndRefresh()
{
    // Cutting the connection makes a read that waits for the server fail, so the wait below is
    // short. The connection is spent afterwards; Bind and the destructor both discard it.
    if (FThread && FThread->isRunning() && FPrivate)
        FPrivate->DropConnection();
    WaitForRefresh();
}

void TfmDBInfo::WaitForRefresh()
{
    if (FThread && FThread->isRunning()) {
        FThread->wait();
        // The finished signal comes from the worker and is queued for this window. Delivering it
        // here makes RefreshDone run before the method returns, not at some later turn of the
        // event loop.
        QCoreApplication::sendPostedEvents(this);
    }
    if (FThread)
        SanitizerAcquire(FThread.get());
}

void TfmDBInfo::RefreshDone()
{
    if (!FThread)
        return;
    SanitizerAcquire(FThread.get());
    // Failed refreshes are counted too.
    ++FRefreshCount;
    if (!FThread->Error.isEmpty()) {
        // The rows read last stay as they were; the window says what went wrong.
        FConnectionLost = FThread->Lost;
        if (FConnectionLost)
            ShowRefreshError(ConnectionLostText() +
                             Loc("sDBInfoRefreshReconnects", ". Refresh connects again."));
        else
            ShowRefreshError(FThread->Error);
        return;
    }
    // A good read takes away the message of an earlier failure.
    ShowRefreshError({});
    const int page = FThread->property("page").toInt();
    // The rows are moved out of the thread, not copied, so they can be taken once.
    if (page == pgMemory)
        ShowRows(pgMemory, std::move(FThread->PoolRows));
    else
        ShowRows(page, std::move(FThread->PageRows));
}

void TfmDBInfo::ShowRefreshError(const QString& text)
{
    // The text is kept even while hidden, as RefreshMessage reads it back from the label. An empty
    // text hides the label.
    laRefreshError->setText(text);
    laRefreshError->setVisible(!text.isEmpty());
}

QString TfmDBInfo::RefreshMessage() const
{
    return laRefreshError->text();
}

// Replaces the rows of one page while the user's focus, selection and column widths survive as far
// as they can. The model reset wipes the first two, so they are noted as identifiers before
// SetRows and looked up again in the new rows.
void TfmDBInfo::ShowRows(int page, TMonitorRows rows)
{
    if (page < 0 || page >= kPageCount)
        return;
    QTableView* view = Views[page];
    // Keep the focused and the selected rows by their identifiers (the first column).
    auto key = [&](int row) { return Models[page]->Rows().Rows.value(row).value(0).toString(); };
    const int current = view->currentIndex().row();
    const QString focused = current >= 0 ? key(current) : QString();
    QStringList selected;
    for (const QModelIndex& index : view->selectionModel()->selectedRows())
        selected << key(index.row());
    view->setUpdatesEnabled(false);
    // Compared after the reset: with the same number of columns the widths are left alone, so a
    // refresh does not undo the user's resizing.
    const int columnsBefore = Models[page]->columnCount();
    Models[page]->SetRows(page, std::move(rows));
    // Columns are hidden in the view and stay in the model. The call stack's MON$SQL_TEXT is one
    // of these: its text fills the pane below the grid.
    if (FServerKind == 2 && page != pgDatabase) {
        const QStringList& visible = FirebirdColumns(page);
        const QStringList& columns = Models[page]->Rows().Columns;
        for (int c = 0; c < columns.size(); ++c)
            view->setColumnHidden(c, !visible.isEmpty() && !visible.contains(columns[c], Qt::CaseInsensitive));
    } else {
        // Columns hidden while the same grid showed a Firebird database have to be brought back.
        for (int c = 0; c < Models[page]->columnCount(); ++c)
            view->setColumnHidden(c, false);
    }
    // The database page is one record on its side, so its rows have no identifiers to look for.
    if (page != pgDatabase) {
        QItemSelection selection;
        for (int row = 0; row < Models[page]->rowCount(); ++row) {
            const QString k = key(row);
            // NoUpdate moves the focus without touching the selection, which is set in one go
            // after the loop. If "42" was focused in row 3 and now stands in row 1, the focus goes
            // to row 1.
            if (k == focused && !focused.isEmpty())
                view->selectionModel()->setCurrentIndex(Models[page]->index(row, 0), QItemSelectionModel::NoUpdate);
            if (selected.contains(k))
                selection.select(Models[page]->index(row, 0), Models[page]->index(row, Models[page]->columnCount() - 1));
        }
        // When none of the selected rows is left but the focused one is, that row is selected.
        // When both are gone, the other branch clears the selection.
        if (selection.isEmpty() && view->currentIndex().isValid())
            view->selectRow(view->currentIndex().row());
        else
            view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    if (page == pgDatabase)
        view->setColumnWidth(0, 260);
    else if (Models[page]->columnCount() != columnsBefore)
        view->resizeColumnsToContents();
    view->setUpdatesEnabled(true);
    if (page == pgMemory) {
        auto* chartView = qobject_cast<QChartView*>(Views[pgMemory]->property("pageWidget").value<QObject*>());
        if (chartView && !chartView->chart()->series().isEmpty()) {
            auto* pie = static_cast<QPieSeries*>(chartView->chart()->series().front());
            pie->clear();
            const TMonitorRows& pools = Models[pgMemory]->Rows();
            for (int row = 0; row < pools.Rows.size(); ++row) {
                const QString type = pools.Value(row, QStringLiteral("TMP$TYPE")).toString().trimmed();
                // Whole kilobytes, rounded down: 204800 bytes give 200 and a label starting "200
                // KB", while a pool below 1024 bytes gives 0.
                const qint64 kb = pools.Value(row, QStringLiteral("MEM")).toLongLong() / 1024;
                pie->append(QStringLiteral(" KB %1 %2").arg(type, PoolDescription(type)).prepend(QString::number(kb)),
                            double(kb));
            }
        }
    }
    // A model reset clears the focus without a signal, so the text panes have to be updated by
    // hand.
    UpdateSQLPane();
    ObjectActionsUpdate();
}

QVariant TfmDBInfo::FocusedValue(int page, const QString& column) const
{
    const QModelIndex index = Views[page]->currentIndex();
    return index.isValid() ? Models[page]->Rows().Value(index.row(), column) : QVariant();
}

void TfmDBInfo::UpdateSQLPane()
{
    const QString column = FServerKind == 1 ? QStringLiteral("TMP$SQL") : QStringLiteral("MON$SQL_TEXT");
    const QString text = FocusedValue(pgStatements, column).toString();
    // The text is set when it differs, because setPlainText throws away the cursor, the selection
    // and the scroll position the user has in the pane.
    if (text.compare(edStatementSQL->toPlainText(), Qt::CaseInsensitive) != 0)
        edStatementSQL->setPlainText(text);
    // Where the procedures query returns no such column the value is empty, and so is the pane.
    const QString call = FocusedValue(pgProcedures, QStringLiteral("MON$SQL_TEXT")).toString();
    if (call != edCallSQL->toPlainText())
        edCallSQL->setPlainText(call);
}

// Pausing stops the timer alone; F5 and a change of tab still refresh. Starting leaves a running
// timer as it is, since another start would begin its countdown anew.
void TfmDBInfo::SetPaused(bool paused)
{
    FPaused = paused;
    if (paused)
        FTimer.stop();
    else if (!FTimer.isActive())
        FTimer.start();
    ObjectActionsUpdate();
}

// One timer step: it takes the interval in seconds from RefreshIntervalSetting, else from the tool
// options, else 5, and lets DecideTick choose between pausing, refreshing and merely waiting.
void TfmDBInfo::Tick()
{
    const int selected = int(Views[pgStatements]->selectionModel()->selectedRows().size());
    int interval = 5;
    if (RefreshIntervalSetting)
        interval = RefreshIntervalSetting();
    else if (TIBAppSettings* settings = GetAppSettings(); settings && settings->GetToolOptions())
        interval = settings->GetToolOptions()->DBInfoRefreshInterval;
    const TTick tick = DecideTick(ActivePage() == pgStatements, selected, interval);
    if (tick.Pause) {
        // This stops the timer and swaps the Pause and Start actions, so the user sees that the
        // monitor stands still and can start it again.
        SetPaused(true);
        return;
    }
    // A lost connection is made anew by the user's Refresh only.
    if (tick.Refresh && !FConnectionLost)
        Refresh();
    FTimer.setInterval(tick.NextMs);
    // A tick that is run while the monitor is paused must not set the timer going again.
    if (!FPaused)
        FTimer.start();
}

void TfmDBInfo::ObjectActionsUpdate()
{
    TfmBaseDBDependTool::ObjectActionsUpdate();
    // A call that comes before the actions are made has nothing to update.
    if (!aPause)
        return;
    aPause->setVisible(!FPaused);
    aStart->setVisible(FPaused);
    const int page = ActivePage();
    const bool ib = FServerKind == 1;
    auto show = [](TAction* action, bool on) {
        action->setVisible(on);
        action->setEnabled(on);
    };
    // These four change TMP$ tables and so are offered for kind 1 alone, each on the page whose
    // focused row it acts on. Cancelling a statement has a form for both kinds.
    show(aCommit, ib && page == pgTransactions);
    show(aRollback, ib && page == pgTransactions);
    show(aShutdownUser, ib && page == pgUsers);
    show(aCancelOperation, ib && page == pgUsers);
    show(aCancelStatement, page == pgStatements);
    if (FRemoteGroup)
        UpdateNavBarGroupItems(FRemoteGroup, false);
}

// Sends one statement and refreshes, whether it worked or not, so that the grids show the state
// after it. An error is passed on once the refresh has started.
void TfmDBInfo::ExecuteRemote(const QString& sql)
{
    // Noted before it is sent, so a statement that fails is in the list as well.
    SentStatements << sql;
    try {
        if (StatementRunner) {
            StatementRunner(sql);
        } else if (TpFIBDatabase* db = FMonitored ? FMonitored->GetFIBDatabase() : nullptr) {
            // The monitored database's own connection is used, because FPrivate may be busy in the
            // refresh thread.
            RunServerWork(
                [db, sql] {
                    TFIBTransaction tr;
                    tr.SetDefaultDatabase(db);
                    // With nowait a lock conflict comes back as an error at once and does not hold
                    // up the window.
                    tr.SetTRParams({QStringLiteral("write"), QStringLiteral("read_committed"),
                                    QStringLiteral("rec_version"), QStringLiteral("nowait")});
                    tr.StartTransaction();
                    try {
                        db->ExecuteImmediate(sql, &tr);
                        tr.Commit();
                    } catch (...) {
                        tr.Rollback();
                        throw;
                    }
                },
                {}, this, 300);
        }
    } catch (...) {
        Refresh();
        throw;
    }
    Refresh();
}

void TfmDBInfo::CancelStatements()
{
    const QString column = FServerKind == 1 ? QStringLiteral("TMP$STATEMENT_ID") : QStringLiteral("MON$STATEMENT_ID");
    QList<QVariant> ids;
    // The ids are read by column name, so the order of the columns in the query does not matter.
    for (const QModelIndex& index : Views[pgStatements]->selectionModel()->selectedRows())
        ids << Models[pgStatements]->Rows().Value(index.row(), column);
    const QString sql = CancelStatementSQL(FServerKind, ids);
    if (!sql.isEmpty())
        ExecuteRemote(sql);
}

void TfmDBInfo::RunRemoteAction(TRemoteAction action)
{
    // Checked here as well as by hiding the actions, since the SQL made below names TMP$ tables.
    if (FServerKind != 1)
        throw Exception(Loc("sNotSupported", "Firebird does not support this feature"));
    const bool transaction = action == raCommit || action == raRollback;
    // Commit and rollback need the transaction focused on the transactions page, the other two the
    // attachment focused on the users page, whichever tab is active.
    const QVariant id = transaction ? FocusedValue(pgTransactions, QStringLiteral("TMP$TRANSACTION_ID"))
                                    : FocusedValue(pgUsers, QStringLiteral("TMP$ATTACHMENT_ID"));
    ExecuteRemote(RemoteActionSQL(action, id));
}

// Returns the one monitor window. A visible one is reused and bound to the database if one is
// given; a hidden one is deleted and made anew. The result is nullptr when the new window could
// not be bound, so callers must check it.
TfmDBInfo* ShowDatabaseMonitor(TMetaDatabase* database)
{
    QPointer<TfmDBInfo>& window = Global();
    if (window && window->isVisible()) {
        if (database)
            window->SetDatabase(database);
        BringMonitorToFront(window);
        return window;
    }
    delete window.data();
    window = CreateForm<TfmDBInfo>();
    if (database) {
        try {
            window->SetDatabase(database);
        } catch (const EQuietException&) {
            // Deleting the window also clears the shared pointer, so the next call starts afresh.
            // A cancel ends without a message, other errors are shown first-hand to the user
            // below.
            delete window.data();
            return nullptr;
        } catch (const Exception& error) {
            delete window.data();
            ShowMessageDialog(error.Message(), mtError, MsgButton(mbOK));
            return nullptr;
        }
    }
    BringMonitorToFront(window);
    return window;
}

} // namespace harlock
