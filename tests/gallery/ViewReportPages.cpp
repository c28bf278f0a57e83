// The stored-report window loading, shown, failed and in the old format, and the modal
// report preview with prepared pages and with pages still coming.
#include "tests/gallery/Gallery.h"
#include "tests/gallery/GalleryDatabase.h"

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBReports.h"
#include "reports/BaseReportViewerF.h"
#include "reports/IBViewReportF.h"
#include "reports/ReportRepository.h"
#include "reports/engine/frxDocument.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "widgets/print/PrintPreview.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// The two-argument arg() fills both places in one pass, so a percent sign in the connect string is
// not taken for a place marker. Both values land in XML attributes as they are, so they must hold
// no double quote, ampersand or less-than sign.
QByteArray SalesDocument(const QString& connect, const QString& sql)
{
    return QStringLiteral(R"(<TfrxReport>
<TfrxDataPage Name="Data">
  <TfrxFIBDatabase Name="RuvkDatabase_1" DatabaseName="%1"/>
  <TfrxFIBQuery Name="RuvkQuery_1" Tag="5" UserName="Q" Database="RuvkDatabase_1" SQL.Text="%2"/>
</TfrxDataPage>
<TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
  <TfrxReportTitle Name="RT" Height="36"><TfrxMemoView Name="T" Width="718" Height="30" Text="Customers" Font.Height="-21" Font.Style="1" HAlign="haCenter"/></TfrxReportTitle>
  <TfrxMasterData Name="MD" Top="60" Height="20" DataSet="RuvkQuery_1">
    <TfrxMemoView Name="M1" Width="120" Height="20" Text="[Q.&quot;ID&quot;]" Frame.Typ="15"/>
    <TfrxMemoView Name="M2" Left="120" Width="598" Height="20" Text="[Q.&quot;NAME&quot;]" Frame.Typ="15"/>
  </TfrxMasterData>
</TfrxReportPage></TfrxReport>)")
        .arg(connect, sql)
        .toUtf8();
}

// One database with three stored reports, shared by the pages that open a report. The constructor
// returns early at the first step that fails, and Database() is null when there is no server or
// the setup stopped before connecting, so callers must test it.
struct TViewReportScene {
    static TViewReportScene& Get()
    {
        // A static local is built by the first call and kept to the end of the program, so the
        // server work is done once however many pages ask.
        static TViewReportScene scene;
        return scene;
    }
    TIFDatabase* Database() const { return FDatabase.get(); }

private:
    TViewReportScene()
    {
        // Settings are made only if nobody made them yet, so those of another page are not
        // replaced.
        if (!GetAppSettings())
            CreateAppSettings();
        InstallReportViewWindows();
        // Reported errors are dropped, so that the failing reports open no message box over the
        // page.
        ViewReportDialogs().Error = [](const QString&, const QString&) {};
        const FbTestEnv& env = FbTestEnv::get();
        if (!env.available())
            return;
        const QString path = env.newDatabasePath(QStringLiteral("gallery_viewreport"));
        IscTestDb admin;
        if (!admin.create(env.remote(path)))
            return;
        for (const char* sql : {"create table CUSTOMERS (ID integer not null primary key, NAME varchar(40))",
                                "insert into CUSTOMERS values (1, 'Anvil Works')",
                                "insert into CUSTOMERS values (2, 'Bellows and Sons')",
                                "insert into CUSTOMERS values (3, 'Crucible Ltd')"})
            if (!admin.exec(QString::fromUtf8(sql)))
                return;
        // The setup connection lets go of the file before the gallery opens its own.
        admin.detach();
        FDatabase = gallery::ConnectGalleryDatabase(path, "Sales");
        if (!FDatabase)
            return;
        CreateRepository(FDatabase.get());
        TIFReports* reports = FDatabase->GetReports();
        reports->Refresh();
        // The documents carry this connect string, so the query inside a report runs against the
        // same database that stores the report.
        const QString connect = FDatabase->GetConnectString();
        // One row for each outcome: Customers selects columns that exist, Broken asks for a column
        // the table lacks, and Legacy is not XML at all. The length of 20 is given because the
        // second byte is zero, where a plain C string would end: 3 leading bytes and 17 letters
        // and blanks.
        const std::pair<const char*, QByteArray> rows[] = {
            {"Customers", SalesDocument(connect, QStringLiteral("select ID, NAME from CUSTOMERS order by ID"))},
            {"Broken", SalesDocument(connect, QStringLiteral("select MISSING from CUSTOMERS"))},
            {"Legacy", QByteArray("\x17\x00\x02old engine stream", 20)},
        };
        for (const auto& [name, source] : rows) {
            TIFReport* row = reports->Add();
            row->SetName(name);
            row->Source() = source;
            row->Commit();
        }
        // The list is read again after the commits, so that the pages open the reports as the
        // database holds them.
        reports->Refresh();
    }
    std::unique_ptr<TIFDatabase> FDatabase;
};

// Without a database, or when no report window is opened, an empty report window stands in, so the
// page has something to show on a machine with no server.
QWidget* StoredReport(const char* name)
{
    TViewReportScene& scene = TViewReportScene::Get();
    QWidget* window = scene.Database() ? OpenReportView(QString::fromLatin1(name), rkTableRow, scene.Database()) : nullptr;
    if (!window)
        window = CreateForm<TfmIBViewReport>();
    window->resize(900, 640);
    return window;
}

} // namespace

HARLOCK_GALLERY_PAGE("ViewReport", "loading", [] {
    // Called for its side effects, the settings and the installed report windows; the form is then
    // left without a report.
    TViewReportScene::Get();
    QWidget* window = CreateForm<TfmIBViewReport>();
    window->resize(900, 640);
    return window;
});

// The window is shown and prepares while it opens, so its activation and the preparation's
// updates come in either order, and the focus lands on the zoom box (its text selected or
// not) or elsewhere: the page puts it on the zoom box, its text unselected.
HARLOCK_GALLERY_PAGE(
    "ViewReport", "shown", [] { return StoredReport("Customers"); },
    [](QWidget* window) {
        gallery::WaitFor([window] { return window->isActiveWindow(); }, "the window's activation");
        if (auto* zoom = window->findChild<QSpinBox*>(QStringLiteral("seZoom")))
            if (auto* edit = zoom->findChild<QLineEdit*>()) {
                // The focus comes first, because a spin box can select its text while taking it;
                // deselecting before that could be undone. The cursor then goes to the start, so
                // the caret stands in one place on every run.
                zoom->setFocus(Qt::OtherFocusReason);
                edit->deselect();
                edit->setCursorPosition(0);
            }
    });
HARLOCK_GALLERY_PAGE("ViewReport", "failed", [] { return StoredReport("Broken"); });
HARLOCK_GALLERY_PAGE("ViewReport", "old format", [] { return StoredReport("Legacy"); });

namespace {

// The modal preview over prepared pages of a customer list.
TfmBaseReportViewer* PreparedViewer(int pageCount)
{
    // Keeps the report and its pages together in one QObject, so that a single parent can own
    // both.
    struct THolder : QObject {
        TfrxReport Report;
        TfrxPreviewPages Pages;
    };
    auto* holder = new THolder;
    for (int p = 0; p < pageCount; ++p) {
        TfrxPreparedPage page;
        page.Size = QSizeF(794, 1123);
        for (int i = 0; i < 12; ++i) {
            TfrxPreparedObject text;
            // Item 0 is the title at 40, 30 high. The rows follow every 24 units: row 1 at 50 + 24
            // = 74, row 11 at 50 + 264 = 314, each 20 high with a gap of 4.
            text.Rect = QRectF(40, i == 0 ? 40 : 50 + i * 24, 500, i == 0 ? 30 : 20);
            // The numbers run on across pages, 11 rows to a page: page 0 has 1 to 11, page 1 has
            // 12 to 22, page 2 has 23 to 33. The one arg() fills both places of %1.
            text.Text = i == 0 ? QStringLiteral("Customers") : QStringLiteral("%1  Customer %1").arg(p * 11 + i);
            text.FontPixels = i == 0 ? 21 : 13;
            text.FontStyle = i == 0 ? 1 : 0;
            page.Objects.push_back(text);
        }
        holder->Pages.Pages.push_back(page);
    }
    holder->Report.FileName = QStringLiteral("/home/user/reports/Customers.fr3");
    auto* window = new TfmBaseReportViewer;
    // The window gets pointers into the holder, so the holder must live as long. As a child it is
    // deleted by the base class destructor, after the viewer's own destructor has run.
    holder->setParent(window);
    window->SetReport(&holder->Report);
    window->SetPreparedPages(&holder->Pages);
    // Shown last, once the report and its prepared pages are both set.
    window->ShowReport();
    window->resize(820, 900);
    return window;
}

} // namespace

HARLOCK_GALLERY_PAGE("ReportViewer", "prepared report", [] { return PreparedViewer(1); });

// As the preview looks while the report's rows still come: the pages so far, Save as PDF
// waiting for the last.
HARLOCK_GALLERY_PAGE("ReportViewer", "pages still coming", [] {
    TfmBaseReportViewer* window = PreparedViewer(3);
    window->Preview()->SetMorePagesComing(true);
    // Nothing is being prepared here that could switch the button off, so the page does it by
    // hand.
    window->buPdf->setEnabled(false);
    return window;
});
