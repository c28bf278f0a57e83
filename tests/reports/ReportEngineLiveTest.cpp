// Report queries on the test server: rows into a PDF, a master with its detail query,
// statements that are not SELECTs, and connection strings that name no registration.
#include "ibmodel/IBMeta.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "reports/engine/frxEngine.h"
#include "reports/engine/frxFIBComponents.h"
#include "tests/reports/PdfText.h"
#include "tests/reports/ScratchDatabase.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::TScratchDatabase;

namespace {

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

QString Document(const QString& connect, const QString& masterSql, const QString& detailSql = {})
{
    const auto attr = [](QString text) {
        return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
            .replace(QLatin1Char('"'), QLatin1String("&quot;"))
            .replace(QLatin1Char('<'), QLatin1String("&lt;"));
    };
    QString detailQuery, detailBand;
    if (!detailSql.isEmpty()) {
        detailQuery = QStringLiteral(R"(<TfrxFIBQuery Name="RuvkQuery_2" Tag="8" UserName="Items" Database="RuvkDatabase_1" SQL.Text="%1"/>)")
                          .arg(attr(detailSql));
        detailBand = QStringLiteral(R"(<TfrxDetailData Name="DD" Top="100" Height="20" DataSet="RuvkQuery_2"><TfrxMemoView Name="D" Left="40" Width="200" Height="20" Text="- [Items.&quot;ITEM&quot;]"/></TfrxDetailData>)");
    }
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

int CountRows(TScratchDatabase& scratch)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(scratch.Db->GetFIBDatabase());
    TFIBQuery q;
    q.SetDatabase(scratch.Db->GetFIBDatabase());
    q.SetTransaction(&tr);
    q.SetSQLText(QStringLiteral("select count(*) from T"));
    tr.StartTransaction();
    q.ExecQuery();
    const int n = q.Fields(0).AsInteger();
    q.Close();
    tr.Commit();
    return n;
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
    components.Bind(report, engine);
    ASSERT_EQ(components.Queries().size(), 2u);
    ASSERT_TRUE(engine.Prepare());
    ASSERT_EQ(engine.PreviewPages().Count(), 1);
    EXPECT_EQ(engine.PreviewPages().PageTexts(0),
              QStringList({"1 Anvil", "- coal", "- iron", "2 Bellows", "3 Crucible", "- clay"}));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("rows.pdf"));
    TfrxPreparedReport document(&engine.PreviewPages());
    ASSERT_EQ(document.WritePdf(pdf), 1);
    const QStringList pages = test::PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    for (const char* text : {"1 Anvil", "2 Bellows", "3 Crucible", "- iron", "- clay"})
        EXPECT_TRUE(pages[0].contains(QLatin1String(text))) << text;
}

TEST(ReportQueryLive, StatementsThatAreNotSelectsAreRefused)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDatabase scratch;
    ASSERT_TRUE(scratch.Create(QStringLiteral("report_refuse"), "REPORTS", Schema));
    for (const char* sql : {"DELETE FROM T", "update T set NAME = 'gone'", "insert into T values (9, 'planted')",
                            "execute block as begin delete from T; end"}) {
        TfrxReport report;
        report.LoadFromBytes(Document(QStringLiteral("anything"), QString::fromUtf8(sql)).toUtf8());
        TfrxEngine engine(report);
        TfrxFIBComponents components;
        components.Database = scratch.Db.get();
        components.Bind(report, engine);
        try {
            engine.Prepare();
            ADD_FAILURE() << sql << ": ran";
        } catch (const EfrxReportError& e) {
            EXPECT_TRUE(e.Message().startsWith(QLatin1String("RuvkQuery_1: "))) << sql << ": " << e.what();
        }
    }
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
    EXPECT_TRUE(components.Queries().empty());
    EXPECT_EQ(engine.FindDataSet(QStringLiteral("Orders")), nullptr);
}

TEST(ReportQueryLive, CancelStopsTheServersCall)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDatabase scratch;
    ASSERT_TRUE(scratch.Create(QStringLiteral("report_cancel"), "REPORTS", Schema));
    TfrxReport report;
    report.LoadFromBytes(Document({}, QStringLiteral("select count(*) as ID, '' as NAME from rdb$relations a, "
                                                     "rdb$relations b, rdb$relations c, rdb$relations d, rdb$relations e"))
                             .toUtf8());
    TfrxEngine engine(report);
    TfrxFIBComponents components;
    components.Database = scratch.Db.get();
    components.Bind(report, engine);
    QTimer::singleShot(300, [&] { engine.Cancel(); });
    EXPECT_FALSE(engine.Prepare());
    EXPECT_TRUE(components.Queries().front()->Cancelled());
    // The attachment stays usable, and a later run opens the query again.
    EXPECT_EQ(CountRows(scratch), 3);
    report.FindObject(QStringLiteral("RuvkQuery_1"))->SetProp(QStringLiteral("SQL.Text"), QStringLiteral("select ID, NAME from T"));
    TfrxEngine again(report);
    TfrxFIBComponents rebound;
    rebound.Database = scratch.Db.get();
    rebound.Bind(report, again);
    ASSERT_TRUE(again.Prepare());
    EXPECT_EQ(again.PreviewPages().PageTexts(0), QStringList({"1 Anvil", "2 Bellows", "3 Crucible"}));
}
