// Report queries on the test server: rows into a PDF, a master with its detail query,
// statements that are not SELECTs, connection strings that name no registration, pages
// prepared while the rows still come, and Cancel on a server that stopped answering.
#include "ibmodel/IBMeta.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "reports/BaseReportViewerF.h"
#include "reports/engine/frxEngine.h"
#include "reports/engine/frxFIBComponents.h"
#include "tests/reports/PdfText.h"
#include "tests/reports/ScratchDatabase.h"
#include "tests/support/TcpProxy.h"
#include "widgets/print/PrintPreview.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace harlock;
using harlock::test::TScratchDatabase;

namespace {

// Order 2 has no items, and "iron" is stored before "coal". So the tests can see a master row
// without details and that the detail query's ORDER BY is obeyed.
const char* const Schema[] = {
    "create table T (ID integer not null primary key, NAME varchar(40))",
    "create table ITEMS (ORDER_ID integer, ITEM varchar(40))",
    "insert into T values (1, 'Anvil')",
    "insert into T values (2, 'Bellows')",
    "insert into T values (3, 'Crucible')",
    "insert into ITEMS values (1, 'iron')",
    "insert into ITEMS values (1, 'coal')",
    "insert into ITEMS values (3, 'clay')",
};

// Builds a report with a master query and, when detailSql is given, a second query and a detail
// band. The master band prints ID and NAME, so a master query that is run has to deliver columns
// with these names.
QString Document(const QString& connect, const QString& masterSql, const QString& detailSql = {})
{
    // The ampersand has to be replaced first; done later, it would change the "&quot;" and "&lt;"
    // made by the other two replacements.
    const auto attr = [](QString text) {
        return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
            .replace(QLatin1Char('"'), QLatin1String("&quot;"))
            .replace(QLatin1Char('<'), QLatin1String("&lt;"));
    };
    QString detailQuery, detailBand;
    // Without a detail statement both parts stay empty, and the places %3 and %4 vanish from the
    // document.
    if (!detailSql.isEmpty()) {
        detailQuery = QStringLiteral(R"(<TfrxFIBQuery Name="RuvkQuery_2" Tag="8" UserName="Items" Database="RuvkDatabase_1" SQL.Text="%1"/>)")
                          .arg(attr(detailSql));
        detailBand = QStringLiteral(R"(<TfrxDetailData Name="DD" Top="100" Height="20" DataSet="RuvkQuery_2"><TfrxMemoView Name="D" Left="40" Width="200" Height="20" Text="- [Items.&quot;ITEM&quot;]"/></TfrxDetailData>)");
    }
    // The four texts go in with a single arg() call, which fills all places in one pass. A percent
    // sign and digit inside an SQL text are therefore not taken for a place.
    return QStringLiteral(R"(<TfrxReport>
<TfrxDataPage Name="Data">
  <TfrxFIBDatabase Name="RuvkDatabase_1" Tag="-1" DatabaseName="%1" SSHHost="elsewhere.example" SSHEnabled="True"/>
  <TfrxFIBQuery Name="RuvkQuery_1" Tag="5" UserName="Orders" Database="RuvkDatabase_1" SQL.Text="%2"/>
  %3
</TfrxDataPage>
<TfrxReportPage Name="Page1">
  <TfrxMasterData Name="MD" Top="60" Height="20" DataSet="RuvkQuery_1"><TfrxMemoView Name="M" Width="300" Height="20" Text="[Orders.&quot;ID&quot;] [Orders.&quot;NAME&quot;]"/></TfrxMasterData>
  %4
</TfrxReportPage></TfrxReport>)")
        .arg(attr(connect), attr(masterSql), detailQuery, detailBand);
}

// The non-empty lines, blanks simplified, of the one page the prepared pages print to a PDF.
QStringList PdfLines(TfrxEngine& engine)
{
    // The folder and the PDF in it are deleted when the function returns, so the file has to be
    // read before that.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    TfrxPreparedReport document(&engine.PreviewPages());
    EXPECT_EQ(document.WritePdf(pdf), 1);
    const QStringList pages = test::PdfPages(pdf);
    EXPECT_EQ(pages.size(), 1);
    QStringList lines;
    // value(0) gives an empty text when the PDF has no page, so the caller sees an empty list and
    // a failed check instead of a crash.
    for (const QString& line : pages.value(0).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    return lines;
}

// An empty result or a text that is no number becomes 0, which differs from the three rows the
// callers expect.
int CountRows(TScratchDatabase& scratch)
{
    return scratch.Rows(QStringLiteral("select count(*) from T")).value(0).toInt();
}

} // namespace

TEST(ReportQueryLive, QueryRowsAndDetailsReachThePdf)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDatabase scratch;
    ASSERT_TRUE(scratch.Create(QStringLiteral("report_engine"), "REPORTS", Schema));
    TfrxReport report;
    report.LoadFromBytes(Document(scratch.Db->GetConnectString(), QStringLiteral("select ID, NAME from T order by ID"),
                                  QStringLiteral("select ITEM from ITEMS where ORDER_ID = :ID order by ITEM"))
                             .toUtf8());
    TfrxEngine engine(report);
    TfrxFIBComponents components;
    // Found by the connection string; the stored SSH settings are never used.
    components.FindDatabase = [&](const QString& connect) {
        return frxFindDatabaseByConnectString({scratch.Db.get()}, connect);
    };
    // Binding ties the report's queries to the engine, so it has to come before Prepare() looks
    // for the data sets that the bands name.
    components.Bind(report, engine);
    ASSERT_EQ(components.Queries().size(), 2u);
    ASSERT_TRUE(engine.Prepare());
    ASSERT_EQ(engine.PreviewPages().Count(), 1);
    // The detail query runs again for each master row, with :ID taken from that row. Row 1 gives
    // coal before iron, row 2 nothing, and row 3 clay.
    EXPECT_EQ(engine.PreviewPages().PageTexts(0),
              QStringList({"1 Anvil", "- coal", "- iron", "2 Bellows", "3 Crucible", "- clay"}));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("rows.pdf"));
    TfrxPreparedReport document(&engine.PreviewPages());
    ASSERT_EQ(document.WritePdf(pdf), 1);
    const QStringList pages = test::PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    // The PDF is checked for the texts alone, since the order of the rows was already compared on
    // the prepared page.
    for (const char* text : {"1 Anvil", "2 Bellows", "3 Crucible", "- iron", "- clay"})
        EXPECT_TRUE(pages[0].contains(QLatin1String(text))) << text;
}

// Statements that are not SELECTs, and one the server cannot prepare, are the query's error
// (naming what it refused); none runs and no worker is left.
TEST(ReportQueryLive, StatementsThatAreNotSelectsAreRefused)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDatabase scratch;
    ASSERT_TRUE(scratch.Create(QStringLiteral("report_refuse"), "REPORTS", Schema));
    // Named is a word the error must contain: SELECT for a statement that was refused for its
    // kind, or the table the server does not know.
    const struct {
        const char* Sql;
        const char* Named;
    } cases[] = {
        {"DELETE FROM T", "SELECT"},
        {"update T set NAME = 'gone'", "SELECT"},
        {"insert into T values (9, 'planted')", "SELECT"},
        {"execute block as begin delete from T; end", "SELECT"},
        {"select ID, NAME from NO_SUCH_TABLE", "NO_SUCH_TABLE"},
    };
    for (const auto& c : cases) {
        TfrxReport report;
        report.LoadFromBytes(
            Document(QStringLiteral("anything"), QString::fromUtf8(c.Sql)).toUtf8());
        TfrxEngine engine(report);
        TfrxFIBComponents components;
        // With the database given directly, the string "anything" does not have to lead to a
        // registration, so the errors come from the query alone.
        components.Database = scratch.Db.get();
        // Stands outside the try block: binding must succeed even with a refused statement, and
        // the error is due when the query is opened in Prepare().
        components.Bind(report, engine);
        try {
            engine.Prepare();
            ADD_FAILURE() << c.Sql << ": ran";
        } catch (const EfrxReportError& e) {
            // The message starts with the name of the component, so that a user with several
            // queries knows which one is at fault.
            EXPECT_TRUE(e.Message().startsWith(QLatin1String("RuvkQuery_1: ")))
                << c.Sql << ": " << e.what();
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Named))) << c.Sql << ": " << e.what();
        }
        // A refused query must not leave a fetch running behind it.
        EXPECT_FALSE(components.Queries().front()->Fetching()) << c.Sql;
    }
    // The rows are still those of the schema. A DELETE or INSERT that had run would have changed
    // this count.
    EXPECT_EQ(CountRows(scratch), 3);
}

TEST(ReportQueryLive, UnregisteredConnectionStringIsALoadErrorNamingIt)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDatabase scratch;
    ASSERT_TRUE(scratch.Create(QStringLiteral("report_unreg"), "REPORTS", Schema));
    TfrxReport report;
    report.LoadFromBytes(Document(QStringLiteral("otherhost:/nowhere/else.fdb"), QStringLiteral("select ID from T")).toUtf8());
    TfrxEngine engine(report);
    TfrxFIBComponents components;
    // Knows only the scratch database, so a string that belongs to another server finds nothing.
    components.FindDatabase = [&](const QString& connect) {
        return frxFindDatabaseByConnectString({scratch.Db.get()}, connect);
    };
    try {
        components.Bind(report, engine);
        ADD_FAILURE() << "bound";
    } catch (const EfrxLoadError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("otherhost:/nowhere/else.fdb"))) << e.what();
        EXPECT_TRUE(e.Message().startsWith(QLatin1String("RuvkDatabase_1: "))) << e.what();
    }
    // A failed Bind() must not leave half of its work behind: no query is kept and the engine
    // knows no data set called Orders.
    EXPECT_TRUE(components.Queries().empty());
    EXPECT_EQ(engine.FindDataSet(QStringLiteral("Orders")), nullptr);

    // Through Prepare the refusal is the error text, nothing raised and no page made.
    TfrxEngine prepared(report);
    QString error;
    EXPECT_FALSE(components.Prepare(report, prepared, error));
    EXPECT_TRUE(error.contains(QLatin1String("otherhost:/nowhere/else.fdb")))
        << error.toStdString();
    EXPECT_EQ(prepared.PreviewPages().Count(), 0);
}

TEST(ReportQueryLive, CancelStopsTheServersCall)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDatabase scratch;
    ASSERT_TRUE(scratch.Create(QStringLiteral("report_cancel"), "REPORTS", Schema));
    TfrxReport report;
    // Counting a product of five copies of a system table keeps the server busy inside one call,
    // long before there is a row to deliver. Cancelling between rows would not be enough here.
    report.LoadFromBytes(Document({}, QStringLiteral("select count(*) as ID, '' as NAME from rdb$relations a, "
                                                     "rdb$relations b, rdb$relations c, rdb$relations d, rdb$relations e"))
                             .toUtf8());
    TfrxEngine engine(report);
    TfrxFIBComponents components;
    components.Database = scratch.Db.get();
    components.Bind(report, engine);
    // The timer fires from the event loop of this thread. It can reach the engine only if
    // Prepare() goes on serving events while the query runs.
    QTimer::singleShot(300, [&] { engine.Cancel(); });
    EXPECT_FALSE(engine.Prepare());
    EXPECT_TRUE(components.Queries().front()->Cancelled());
    // The attachment stays usable, and a later run opens the query again.
    EXPECT_EQ(CountRows(scratch), 3);
    // The endless statement is replaced in the same report, and a new engine with new components
    // runs it on the same connection, which shows that the cancel did no harm to either.
    report.FindObject(QStringLiteral("RuvkQuery_1"))->SetProp(QStringLiteral("SQL.Text"), QStringLiteral("select ID, NAME from T"));
    TfrxEngine again(report);
    TfrxFIBComponents rebound;
    rebound.Database = scratch.Db.get();
    rebound.Bind(report, again);
    ASSERT_TRUE(again.Prepare());
    EXPECT_EQ(again.PreviewPages().PageTexts(0), QStringList({"1 Anvil", "2 Bellows", "3 Crucible"}));
}

namespace {

// Has to agree with the 20000 written into the block in ManyRows, which the compiler cannot check.
constexpr int ManyRowCount = 20000;

// One block inserts all rows on the server, which spares 20000 separate calls. The rows run from
// 1, 'row 1' to 20000, 'row 20000'.
const char* const ManyRows[] = {
    "create table T (ID integer not null primary key, NAME varchar(40))",
    "execute block as declare i integer = 0; begin while (i < 20000) do begin i = i + 1; "
    "insert into T values (:i, 'row ' || :i); end end",
};

// The scratch database registered once more, its connection through the proxy.
std::unique_ptr<TIFDatabase> ThroughProxy(const TScratchDatabase& scratch, const test::TTcpProxy& proxy)
{
    const test::FbTestEnv& env = test::FbTestEnv::get();
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("PROXIED");
    db->SetHost("127.0.0.1");
    // Host and port lead to the proxy, while the path and login are those of the real server.
    // Stopping the proxy therefore silences this connection and leaves the scratch database's own
    // one working.
    db->SetPort(QByteArray::number(proxy.Port()));
    db->SetName(scratch.Path.toUtf8());
    db->SetLogin(env.user.toUtf8());
    db->SetPassword(env.password.toUtf8());
    db->SetCharSet("UTF8");
    db->ClearModifications(false);
    db->RaiseConnectErrors = true;
    db->Connect();
    return db;
}

// Stops the proxy's forwarding once a page's rows (100) have come; a rescue brings the
// network back after a minute, so a fault fails instead of hanging.
struct TStopAfterAPage {
    test::TTcpProxy& Proxy;
    // Atomic because more than one thread is involved: the rescue thread reads Ended while the
    // test's own thread sets it.
    std::atomic<bool> Stopped{false}, Ended{false};
    std::thread Rescue;
    explicit TStopAfterAPage(test::TTcpProxy& proxy) : Proxy(proxy)
    {
        // The hook is static, so it also reaches components that the test does not create itself,
        // as in the viewer test.
        TfrxFIBComponents::OnBound = [this](TfrxFIBComponents& components) {
            for (const auto& q : components.Queries())
                q->OnFetched = [this](int fetched) {
                    // exchange() lets the stop happen once. After the viewer test opens the proxy
                    // again, later rows also report counts above 100, and without this they would
                    // close it once more.
                    if (fetched >= 100 && !Stopped.exchange(true))
                        Proxy.SetForwarding(false);
                };
        };
        Rescue = std::thread([this] {
            // 1200 steps of 50 ms make 60 seconds. Looking at Ended in each step lets the
            // destructor's join() return within about one step instead of after the whole minute.
            for (int i = 0; i < 1200 && !Ended; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Proxy.SetForwarding(true);
        });
    }
    ~TStopAfterAPage()
    {
        // Cleared first, so that components bound from now on do not receive a callback into a
        // destroyed object.
        TfrxFIBComponents::OnBound = nullptr;
        // Has to be set before join(), or the join would wait for the rest of the minute.
        Ended = true;
        Rescue.join();
        Proxy.SetForwarding(true);
    }
};

} // namespace

TEST(ReportQueryLive, TheFirstPageComesBeforeTheLastRowAndCancelEndsASilentFetch)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDatabase scratch;
    ASSERT_TRUE(scratch.Create(QStringLiteral("report_stream"), "REPORTS", ManyRows));
    test::TTcpProxy proxy;
    // Start() returns the port, and 0 when the proxy could not be started.
    ASSERT_NE(proxy.Start(), 0);
    std::unique_ptr<TIFDatabase> db = ThroughProxy(scratch, proxy);
    ASSERT_TRUE(db->GetConnected());
    TfrxReport report;
    report.LoadFromBytes(Document({}, QStringLiteral("select ID, NAME from T order by ID")).toUtf8());
    TfrxEngine engine(report);
    TfrxFIBComponents components;
    components.Database = db.get();
    qint64 took = -1;
    {
        // The inner block ends the silence before the components are cleared and the connection is
        // closed below; both may need an answer from the server.
        TStopAfterAPage stop(proxy);
        components.Bind(report, engine);
        TfrxFIBQueryDataSet& query = *components.Queries().front();
        int fetchedAtFirstPage = -1;
        bool fetchingAtFirstPage = false;
        QStringList firstPage;
        QElapsedTimer sinceCancel;
        // The server has stopped answering by the first page; closing the preview then
        // cancels the preparation.
        engine.OnPageFinished = [&](int page) {
            // Only the first page matters; a later page would overwrite the counts taken at the
            // first one.
            if (page != 0)
                return;
            // Read inside the callback, since the fetch runs alongside the preparation and the
            // numbers may be different once Prepare() has returned.
            fetchedAtFirstPage = query.Fetched();
            fetchingAtFirstPage = query.Fetching();
            firstPage = engine.PreviewPages().PageTexts(0);
            // Started just before Cancel(), so the time covers both the cancel and the wait for
            // the fetch to end.
            sinceCancel.start();
            engine.Cancel();
        };
        EXPECT_FALSE(engine.Prepare());
        // Waits for the fetch to end, so its time belongs to the measurement and Fetching() can be
        // relied on below.
        components.StopFetching();
        // The timer is valid only if the first page came. Otherwise -1 is kept, which the check
        // for at least 0 turns into a failure.
        took = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
        EXPECT_TRUE(stop.Stopped);
        EXPECT_TRUE(fetchingAtFirstPage);
        EXPECT_GT(fetchedAtFirstPage, 0);
        // Fewer than 20000 rows at this point prove that the page did not wait for the last one.
        EXPECT_LT(fetchedAtFirstPage, ManyRowCount);
        ASSERT_FALSE(firstPage.isEmpty());
        EXPECT_EQ(firstPage.front(), QStringLiteral("1 row 1"));
        EXPECT_TRUE(query.Cancelled());
        EXPECT_FALSE(query.Fetching());
    }
    RecordProperty("cancel_ms", int(took));
    // The drop bound and a margin for a loaded machine; without the drop it never ends.
    EXPECT_GE(took, 0);
    EXPECT_LT(took, TfrxFIBQueryDataSet::DropBoundMs + 3000);
    components.Clear();
    try {
        // Cancelling the silent fetch may have cost the connection, so an error on disconnecting
        // says nothing about what is tested.
        db->Disconnect();
    } catch (const std::exception&) {
    }
}

TEST(ReportQueryLive, PagesPreparedWhileTheRowsComeEqualThoseOfRowsReadFirst)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDatabase scratch;
    ASSERT_TRUE(scratch.Create(QStringLiteral("report_same"), "REPORTS", ManyRows));
    const QString sql = QStringLiteral("select ID, NAME from T where ID <= 3000 order by ID");
    // The page count in the footer, filled in after one pass; the reference takes two
    // passes (its footer filter names the count) over rows read before it starts.
    const auto document = [&](const QString& footerFilter, const QString& band) {
        QString xml = Document({}, sql);
        // The document has one closing page tag, so replacing it with the footer plus the same tag
        // adds the footer as the page's last band.
        xml.replace(QLatin1String("</TfrxReportPage>"),
                    QStringLiteral(R"(<TfrxPageFooter Name="PF" Top="200" Height="20"%1><TfrxMemoView Name="F" Left="100" Height="20" AutoWidth="True" Align="baRight" Text="page [page#] from [totalpages]"/></TfrxPageFooter></TfrxReportPage>)")
                        .arg(footerFilter));
        // The streamed report's band names the query, while the reference's band names the user
        // name "Orders", under which the rows read beforehand are registered.
        xml.replace(QLatin1String(R"(DataSet="RuvkQuery_1")"), QStringLiteral(R"(DataSet="%1")").arg(band));
        return xml.toUtf8();
    };
    TfrxReport streamed, reference;
    streamed.LoadFromBytes(document({}, QStringLiteral("RuvkQuery_1")));
    // The condition is true on every page and so hides nothing. It is there because it uses the
    // page total, which forces a first pass to learn it.
    reference.LoadFromBytes(document(QStringLiteral(R"( Filter="TotalPages# &gt; 0")"), QStringLiteral("Orders")));
    TfrxEngine engine(streamed);
    TfrxFIBComponents components;
    components.Database = scratch.Db.get();
    components.Bind(streamed, engine);
    ASSERT_TRUE(engine.Prepare());
    components.StopFetching();

    // The reference rows are read completely through a plain query. The inner block ends that
    // query and its transaction before the second report is prepared.
    std::vector<std::pair<qlonglong, QString>> rows;
    {
        TFIBTransaction tr;
        tr.SetDefaultDatabase(scratch.Db->GetFIBDatabase());
        TFIBQuery q;
        q.SetDatabase(scratch.Db->GetFIBDatabase());
        q.SetTransaction(&tr);
        q.SetSQLText(sql);
        tr.StartTransaction();
        q.ExecQuery();
        for (; !q.Eof(); q.Next())
            rows.emplace_back(q.Fields(0).AsInteger(), q.Fields(1).AsString());
        q.Close();
        tr.Commit();
    }
    TfrxUserDataSet read;
    read.UserName = QStringLiteral("Orders");
    read.Fields = QStringList{QStringLiteral("ID"), QStringLiteral("NAME")};
    // The data set ends after as many records as were read, which keeps RecNo() inside the vector.
    // at() would throw on an index beyond it.
    read.RangeEndCount = int(rows.size());
    read.OnGetValue = [&](const QString& field, QVariant& value) {
        const auto& row = rows.at(size_t(read.RecNo()));
        value = field == QLatin1String("ID") ? QVariant(row.first) : QVariant(row.second);
    };
    TfrxEngine twice(reference);
    // The data set is added by hand in place of Bind(), so the reference preparation does not
    // touch the server.
    twice.AddDataSet(&read);
    ASSERT_TRUE(twice.Prepare());

    const TfrxPreviewPages& pages = engine.PreviewPages();
    // More than two pages are needed for the first and the last to differ and for the page total
    // to be unknown while the first one is made.
    ASSERT_GT(pages.Count(), 2);
    ASSERT_EQ(pages.Count(), twice.PreviewPages().Count());
    for (const int p : {0, pages.Count() - 1}) {
        EXPECT_EQ(pages.PageTexts(p), twice.PreviewPages().PageTexts(p)) << "page " << p;
        // Has to hold before the loop, which uses one index for the objects of both pages.
        ASSERT_EQ(pages.Pages[size_t(p)].Objects.size(), twice.PreviewPages().Pages[size_t(p)].Objects.size());
        // The rectangles matter because the footer memo is right-aligned and as wide as its text.
        // When the total is filled in later, the memo has to be measured and placed again.
        for (size_t i = 0; i < pages.Pages[size_t(p)].Objects.size(); ++i)
            EXPECT_EQ(pages.Pages[size_t(p)].Objects[i].Rect, twice.PreviewPages().Pages[size_t(p)].Objects[i].Rect)
                << "page " << p << " object " << i;
    }
    // Both %1 are filled by the one argument, since on the last page the page number equals the
    // total.
    EXPECT_EQ(pages.PageTexts(pages.Count() - 1).back(),
              QStringLiteral("page %1 from %1").arg(pages.Count()));
    // The footer's text is the last of the page, so the one before it belongs to the last data
    // row.
    EXPECT_EQ(pages.PageTexts(pages.Count() - 1).at(pages.PageTexts(pages.Count() - 1).size() - 2),
              QStringLiteral("3000 row 3000"));
}

TEST(ReportQueryLive, ThePreviewShowsPagesWhileTheyComeAndClosingEndsASilentFetch)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDatabase scratch;
    ASSERT_TRUE(scratch.Create(QStringLiteral("report_viewer_stream"), "REPORTS", ManyRows));
    test::TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    std::unique_ptr<TIFDatabase> db = ThroughProxy(scratch, proxy);
    ASSERT_TRUE(db->GetConnected());
    // The run that is released comes first. The one that is closed during the silence may lose the
    // connection that both use.
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed" : "released");
        TfrxReport report;
        report.LoadFromBytes(Document({}, QStringLiteral("select ID, NAME from T order by ID")).toUtf8());
        TStopAfterAPage stop(proxy);
        bool sawFirstPage = false, shown = true, visibleAfter = true;
        int pagesWhileComing = 0, pagesAfter = 0;
        QString countWhileComing, countAfter;
        // These start with the values that their checks reject, so the test cannot pass if the
        // viewer was never run.
        bool pdfWhileComing = true, pdfAfter = false, comingAfter = true;
        QStringList lastPage;
        qint64 took = -1;
        QElapsedTimer sinceClose;
        // ShowReportViewer() hands its window to this function, which shows it and runs the
        // preparation while a timer watches from the side.
        ReportViewerRunner = [&](TfmBaseReportViewer* window) {
            window->show();
            // Acts once the first page shows, while the server has stopped answering.
            QTimer watch;
            // The timer fires only if ShowReport() serves events while it waits for rows, which is
            // also what lets a user press Close during that time.
            watch.setInterval(10);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                TPrintPreview* preview = window->Preview();
                // Acts once, and only when a page is there while the preparation still runs. Ticks
                // before the first page and after the action do nothing.
                if (sawFirstPage || !window->Preparing() || preview->PageCount() == 0)
                    return;
                sawFirstPage = true;
                pagesWhileComing = preview->PageCount();
                countWhileComing = preview->PageCountLabel()->text();
                pdfWhileComing = window->buPdf->isEnabled();
                if (close) {
                    sinceClose.start();
                    window->buClose->click();
                } else {
                    // The server answers again, so the remaining rows must arrive and the
                    // preparation must run to its end.
                    proxy.SetForwarding(true);
                }
            });
            watch.start();
            // Returns when the preparation has ended or was cancelled, so the values read after it
            // are final.
            shown = window->ShowReport();
            watch.stop();
            took = sinceClose.isValid() ? sinceClose.elapsed() : -1;
            visibleAfter = window->isVisible();
            countAfter = window->Preview()->PageCountLabel()->text();
            pdfAfter = window->buPdf->isEnabled();
            comingAfter = window->Preview()->MorePagesComing();
            pagesAfter = window->Preview()->PageCount();
            // Without a page there is no last index to ask for, and lastPage stays empty, which
            // the assertion below reports.
            if (window->Preview()->PageCount() > 0)
                lastPage = window->ShownPages().PageTexts(window->ShownPages().Count() - 1);
        };
        ShowReportViewer(&report, nullptr, db.get());
        ReportViewerRunner = nullptr;
        EXPECT_TRUE(sawFirstPage);
        EXPECT_GE(pagesWhileComing, 1);
        // The plus sign says that more pages may follow: with two pages ready the label reads "of
        // 2+", and at the end "of" and the final count.
        EXPECT_EQ(countWhileComing, QStringLiteral("of %1+").arg(pagesWhileComing));
        EXPECT_FALSE(pdfWhileComing);
        EXPECT_TRUE(pdfAfter);
        EXPECT_FALSE(comingAfter);
        if (close) {
            EXPECT_FALSE(shown);
            EXPECT_FALSE(visibleAfter);
            EXPECT_GE(took, 0);
            // The same bound as for a cancel: the time the query may take to give up a silent
            // connection, plus three seconds for a slow machine.
            EXPECT_LT(took, TfrxFIBQueryDataSet::DropBoundMs + 3000);
            RecordProperty("close_ms", int(took));
        } else {
            EXPECT_TRUE(shown);
            ASSERT_FALSE(lastPage.isEmpty());
            // The last row on the last page shows that the pause did not cut the result short.
            EXPECT_EQ(lastPage.back(), QStringLiteral("20000 row 20000"));
            EXPECT_EQ(countAfter, QStringLiteral("of %1").arg(pagesAfter));
            EXPECT_GT(pagesAfter, pagesWhileComing);
        }
    }
    try {
        db->Disconnect();
    } catch (const std::exception&) {
    }
}

namespace {

// One row with values chosen for their edges: four decimals, a total too long for a double to hold
// exactly, fractions of a second, a number kept as text and a null.
const char* const Typed[] = {
    "create table V (N92 numeric(9,2), NEG numeric(9,2), N184 numeric(18,4), BIG numeric(18,2), "
    "DBL double precision, D date, TM time, TS timestamp, TS0 timestamp, I integer, B boolean, "
    "S varchar(10), NUL numeric(9,2))",
    "insert into V values (30.00, -0.05, 1234567.8915, 9999999999999999.99, 2.675, '2024-03-05', "
    "'14:30:05.1234', '2024-03-05 14:30:05.1234', '2024-03-05 00:00:00', 1234567, true, '12.5', "
    "null)",
};

} // namespace

// Each memo prints its expression's value through its display format; without one a
// NUMERIC/DECIMAL keeps its scale and a DATE, TIME or TIMESTAMP prints as isql shows it.
// The texts reach the PDF as the page holds them.
TEST(ReportQueryLive, MemosPrintFieldValuesAsTheDatabaseHoldsThemAndByTheirDisplayFormat)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDatabase scratch;
    ASSERT_TRUE(scratch.Create(QStringLiteral("report_formats"), "REPORTS", Typed));
    // A product has the sum of both scales, so 30.00 * 1.1 gives 33.000 and -0.05 * 1.10 gives
    // -0.0550. 2.675 has to print as 2.68, although the nearest double lies slightly below it and
    // would round down to 2.67.
    const struct {
        const char* Text;
        const char* Kind;
        const char* Format;
        const char* Printed;
        // Two characters when given. With ",." the value 1234567.8915 prints as 1.234.567,89; with
        // null the attributes are left out of the memo.
        const char* Separators = nullptr; // decimal, thousand
    } cases[] = {
        {"[V.\"N92\"]", "", "", "30.00"},
        {"[V.\"NEG\"]", "", "", "-0.05"},
        {"[V.\"N184\"]", "", "", "1234567.8915"},
        {"[V.\"BIG\"]", "", "", "9999999999999999.99"},
        {"[V.\"DBL\"]", "", "", "2.675"},
        {"[V.\"D\"]", "", "", "2024-03-05"},
        {"[V.\"TM\"]", "", "", "14:30:05.1234"},
        {"[V.\"TS\"]", "", "", "2024-03-05 14:30:05.1234"},
        {"[V.\"TS0\"]", "", "", "2024-03-05 00:00:00.0000"},
        {"[V.\"I\"]", "", "", "1234567"},
        {"Total: [V.\"N92\" * 2] / [V.\"N92\" + V.\"NEG\"]", "", "", "Total: 60.00 / 29.95"},
        {"[-V.\"NEG\"]", "", "", "0.05"},
        {"[V.\"N92\"]", "fkNumeric", "%2.2f", "30.00"},
        {"[V.\"N92\"]", "fkNumeric", "#,##0.000", "30.000"},
        {"[V.\"N184\"]", "fkNumeric", "%2.2n", "1,234,567.89"},
        {"[V.\"N184\"]", "fkNumeric", "%.3f", "1234567.892"},
        {"[V.\"N184\"]", "fkNumeric", "%2.2n", "1.234.567,89", ",."},
        {"[V.\"N184\"]", "fkNumeric", "#,##0.00", "1.234.567,89", ",."},
        {"[V.\"NEG\"]", "fkNumeric", "%.1f", "-0.1"},
        {"[V.\"NEG\"]", "fkNumeric", "%.0f", "0"},
        {"[V.\"DBL\"]", "fkNumeric", "%.2f", "2.68"},
        {"[V.\"I\"]", "fkNumeric", "%2.2n", "1,234,567.00"},
        {"[V.\"I\"]", "fkNumeric", "%d", "1234567"},
        {"Sum [V.\"N92\"] EUR", "fkNumeric", "%8.1f", "Sum     30.0 EUR"},
        {"[V.\"S\"]", "fkNumeric", "%2.2f", "12.5"},
        {"[V.\"NUL\"]", "fkNumeric", "%2.2f", ""},
        {"[V.\"D\"]", "fkDateTime", "dd mmmm yyyy", "05 March 2024"},
        {"[V.\"TS\"]", "fkDateTime", "dd.mm.yyyy hh:nn", "05.03.2024 14:30"},
        {"[V.\"TM\"]", "fkDateTime", "hh:nn:ss", "14:30:05"},
        {"[V.\"B\"]", "fkBoolean", "No,Yes", "Yes"},
        {"[V.\"N92\"]", "fkText", "%2.4f", "30.00"},
        // Literals with a point keep their digits as isql shows the same arithmetic.
        {"[V.\"N92\" * 1.1]", "", "", "33.000"},
        {"[V.\"N92\" + 0.005]", "", "", "30.005"},
        {"[V.\"N92\" - 1.5]", "", "", "28.50"},
        {"[V.\"NEG\" * 1.10]", "", "", "-0.0550"},
        // A format written in the brackets instead of the memo's.
        {"[V.\"N184\" #n%2.2n] / [V.\"N184\"]", "", "", "1,234,567.89 / 1234567.8915"},
        {"[V.\"TS\" #ddd.mm.yyyy hh:nn]", "fkNumeric", "%2.2f", "05.03.2024 14:30"},
        {"[V.\"B\" #bno,yes] [V.\"N92\"]", "fkNumeric", "%2.1f", "yes 30.0"},
    };
    QString memos;
    // Serves as position and as counter: each memo is 20 high, so top / 20 gives the names M0, M1
    // and so on, and the final value is the height of the band.
    int top = 0;
    for (const auto& c : cases) {
        QString attrs;
        if (*c.Kind)
            attrs += QStringLiteral(R"( DisplayFormat.Kind="%1" DisplayFormat.FormatStr="%2")")
                         .arg(QLatin1String(c.Kind), QLatin1String(c.Format));
        if (c.Separators)
            attrs +=
                QStringLiteral(
                    R"( DisplayFormat.DecimalSeparator="%1" DisplayFormat.ThousandSeparator="%2")")
                    .arg(QString(QLatin1Char(c.Separators[0])),
                         QString(QLatin1Char(c.Separators[1])));
        // The text and the attributes go in last and together. Format strings such as "%2.2f"
        // contain what looks like a place and would be damaged by any arg() call that followed.
        memos +=
            QStringLiteral(
                R"(<TfrxMemoView Name="M%1" Top="%2" Width="400" Height="20" Text="%3"%4/>)")
                .arg(top / 20)
                .arg(top)
                .arg(QString::fromUtf8(c.Text).replace(QLatin1Char('"'), QLatin1String("&quot;")),
                     attrs);
        top += 20;
    }
    // The memos are inserted after the height for the same reason: their "%2.2n" must not be taken
    // for the place %2. The tall paper keeps the whole band on one page.
    const QString xml = QStringLiteral(R"(<TfrxReport>
<TfrxDataPage Name="Data">
  <TfrxFIBDatabase Name="RuvkDatabase_1" Tag="-1"/>
  <TfrxFIBQuery Name="RuvkQuery_1" Tag="5" UserName="V" Database="RuvkDatabase_1" SQL.Text="select * from V"/>
</TfrxDataPage>
<TfrxReportPage Name="Page1" PaperHeight="400">
  <TfrxMasterData Name="MD" Top="20" Height="%1" DataSet="RuvkQuery_1">%2</TfrxMasterData>
</TfrxReportPage></TfrxReport>)")
                            .arg(top)
                            .arg(memos);
    TfrxReport report;
    report.LoadFromBytes(xml.toUtf8());
    TfrxEngine engine(report);
    TfrxFIBComponents components;
    components.Database = scratch.Db.get();
    components.Bind(report, engine);
    ASSERT_TRUE(engine.Prepare());
    ASSERT_EQ(engine.PreviewPages().Count(), 1);
    const QStringList texts = engine.PreviewPages().PageTexts(0);
    // Each memo gives one text in the order of the table, so the loop can compare by index once
    // the sizes agree.
    ASSERT_EQ(texts.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(texts[qsizetype(i)].toStdString(), cases[i].Printed)
            << cases[i].Text << " " << cases[i].Kind << " " << cases[i].Format;

    // The PDF helper drops blank lines and simplifies spaces, so the expected texts get the same
    // treatment: "Sum     30.0 EUR" becomes "Sum 30.0 EUR".
    QStringList expected;
    for (const auto& c : cases)
        if (*c.Printed)
            expected << QString::fromUtf8(c.Printed).simplified();
    EXPECT_EQ(PdfLines(engine), expected);
}

namespace {

const char* const Sales[] = {
    "create table SALES (ID integer not null primary key, REGION varchar(10), "
    "AMOUNT numeric(9,2), DISCOUNT numeric(9,2))",
    "insert into SALES values (1, 'North', 30.00, 0)",
    "insert into SALES values (2, 'North', 12.35, 1.50)",
    "insert into SALES values (3, 'South', 100.10, 0)",
    "insert into SALES values (4, 'South', 0.05, null)",
    "insert into SALES values (5, 'West', 19.99, 2.00)",
};

} // namespace

// A group header shows its group's total and count before the group's rows, as the server
// sums them; a product with a literal keeps the digits the server's arithmetic gives; a
// memo with hidden zeros prints nothing for a zero. The PDF holds the same texts.
TEST(ReportQueryLive, GroupHeadersShowTheServersTotalsAndLiteralsKeepTheServersDigits)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDatabase scratch;
    ASSERT_TRUE(scratch.Create(QStringLiteral("report_totals"), "REPORTS", Sales));
    // The group header asks for the sum and count of band MD before any row of the group is
    // printed, so the engine has to know them ahead. The footer asks for the same sum afterwards,
    // and both must agree.
    const QString xml = QStringLiteral(R"(<TfrxReport>
<TfrxDataPage Name="Data">
  <TfrxFIBDatabase Name="RuvkDatabase_1" Tag="-1"/>
  <TfrxFIBQuery Name="RuvkQuery_1" Tag="5" UserName="S" Database="RuvkDatabase_1" SQL.Text="select * from SALES order by REGION, ID"/>
</TfrxDataPage>
<TfrxReportPage Name="Page1">
  <TfrxGroupHeader Name="GH" Top="20" Height="20" Condition="S.&quot;REGION&quot;"><TfrxMemoView Name="GHM" Width="400" Height="20" Text="[S.&quot;REGION&quot;] [SUM(&lt;S.&quot;AMOUNT&quot;&gt;, MD)] [COUNT(MD)]"/></TfrxGroupHeader>
  <TfrxMasterData Name="MD" Top="60" Height="20" DataSet="RuvkQuery_1"><TfrxMemoView Name="M" Width="300" Height="20" Text="[S.&quot;ID&quot;] [&lt;S.&quot;AMOUNT&quot;&gt; * 1.1]"/><TfrxMemoView Name="Z" Left="400" Width="200" Height="20" HideZeros="True" Text="[S.&quot;DISCOUNT&quot;]"/></TfrxMasterData>
  <TfrxGroupFooter Name="GF" Top="100" Height="20"><TfrxMemoView Name="GFM" Width="400" Height="20" Text="total [SUM(&lt;S.&quot;AMOUNT&quot;&gt;, MD)]"/></TfrxGroupFooter>
</TfrxReportPage></TfrxReport>)");
    TfrxReport report;
    report.LoadFromBytes(xml.toUtf8());
    TfrxEngine engine(report);
    TfrxFIBComponents components;
    components.Database = scratch.Db.get();
    components.Bind(report, engine);
    ASSERT_TRUE(engine.Prepare());
    ASSERT_EQ(engine.PreviewPages().Count(), 1);

    // What the page must hold, from the server's own sums and products.
    const QChar blank = QLatin1Char(' ');
    // The columns are joined with a blank, so a line such as "North 42.35 2" has the very form of
    // the header memo's text.
    const QStringList groups = scratch.Rows(
        QStringLiteral(
            "select REGION, sum(AMOUNT), count(*) from SALES group by REGION order by REGION"),
        blank);
    // A null discount is read as 0, because the memo with hidden zeros is expected to print
    // nothing for either.
    const QStringList rows =
        scratch.Rows(QStringLiteral("select REGION, ID, AMOUNT * 1.1, coalesce(DISCOUNT, 0) from "
                                    "SALES order by REGION, ID"),
                     blank);
    ASSERT_EQ(groups.size(), 3);
    ASSERT_EQ(rows.size(), 5);
    QStringList expected;
    for (const QString& group : groups) {
        const QString region = group.section(QLatin1Char(' '), 0, 0);
        expected << group;
        for (const QString& row : rows) {
            if (row.section(QLatin1Char(' '), 0, 0) != region)
                continue;
            // The fields after the region are the row's number and its product: "North 1 33.000
            // 0.00" gives "1 33.000".
            expected << row.section(QLatin1Char(' '), 1, 2);
            const QString discount = row.section(QLatin1Char(' '), 3, 3);
            // Compared as a number and not as text, since the server may write zero as 0.00. The
            // memo still has its place in the page's texts, so an empty entry is expected for it.
            if (TDecimal::FromString(discount).IsZero())
                expected << QString();
            else
                expected << discount;
        }
        // For North the finished list is "North 42.35 2", "1 33.000", an empty text, "2 13.585",
        // "1.50" and "total 42.35".
        expected << QStringLiteral("total ") + group.section(QLatin1Char(' '), 1, 1);
    }
    // The server's own texts, so that the comparison means something.
    EXPECT_EQ(groups.first(), QStringLiteral("North 42.35 2"));
    EXPECT_TRUE(rows.contains(QStringLiteral("North 1 33.000 0.00")))
        << rows.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(engine.PreviewPages().PageTexts(0), expected);

    QStringList printed;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // A row's two memos share a line.
        if (i + 1 < expected.size() &&
            QRegularExpression(QStringLiteral("^\\d+ ")).match(expected[i]).hasMatch()) {
            // The pattern wants digits and then a blank, which fits a row's first memo but not a
            // region, a total or a discount such as "1.50". simplified() removes the blank left at
            // the end when the discount is hidden.
            printed << (expected[i] + QLatin1Char(' ') + expected[i + 1]).simplified();
            // The discount has been joined to the line above and must not appear again on its own.
            ++i;
            continue;
        }
        printed << expected[i];
    }
    EXPECT_EQ(PdfLines(engine), printed);
}

// A detail's parameters take the master's NUMERIC, DATE, TIME and TIMESTAMP fields exactly
// (the fraction of a second included).
TEST(ReportQueryLive, DetailParametersTakeTheMastersTypedFieldsExactly)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDatabase scratch;
    ASSERT_TRUE(scratch.Create(QStringLiteral("report_params"), "REPORTS", Typed));
    for (const char* column : {"N92", "N184", "BIG", "D", "TM", "TS", "TS0"}) {
        TfrxReport report;
        // The master passes the column on as a field, and the detail looks for the same value with
        // "=". If a digit or a fraction of a second were lost on the way, no row would match and
        // "- same" would not be printed.
        report.LoadFromBytes(Document({},
                                      QStringLiteral("select 1 as ID, 'row' as NAME, %1 from V")
                                          .arg(QLatin1String(column)),
                                      QStringLiteral("select 'same' as ITEM from V where %1 = :%1")
                                          .arg(QLatin1String(column)))
                                 .toUtf8());
        TfrxEngine engine(report);
        TfrxFIBComponents components;
        components.Database = scratch.Db.get();
        components.Bind(report, engine);
        ASSERT_TRUE(engine.Prepare()) << column;
        EXPECT_EQ(engine.PreviewPages().PageTexts(0), QStringList({"1 row", "- same"})) << column;
    }
}
