// Gallery pages of metadata printing: the Print Metadata window, the printing options, the
// preview of a table's report (on a scratch database of the test server) and of the editor
// text report.
#include "tests/gallery/Gallery.h"
#include "tests/gallery/GalleryDatabase.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/servers/NodeKinds.h"
#include "reports/BaseReportToolF.h"
#include "reports/FRCommon.h"
#include "reports/IBFRModule.h"
#include "reports/IBPrintMetadataF.h"
#include "reports/IBPrintParamsF.h"
#include "reports/ReportLayout.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "widgets/treelist/TreeList.h"

#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// One scratch database with a described table, dropped when the gallery ends.
class TPrintScene {
public:
    // The scratch database is created by the first page that asks for it and dropped when the
    // program ends. Pages that never call this cost no server work.
    static TPrintScene& Get()
    {
        static TPrintScene scene;
        return scene;
    }
    // Null when there is no test server or when any step of the setup failed; the pages must check
    // it and show substitute data.
    TIFDatabase* Database() const { return FDatabase.get(); }
    // The gallery's own connection is closed and released first, because Firebird does not drop a
    // database that others are still attached to. If the database was never created, the path is
    // empty or the attach fails, and nothing is dropped.
    ~TPrintScene()
    {
        if (FDatabase)
            FDatabase->Disconnect();
        FDatabase.reset();
        IscTestDb admin;
        if (!FPath.isEmpty() && admin.attach(FbTestEnv::get().remote(FPath)))
            admin.drop();
    }

private:
    TPrintScene()
    {
        // The settings may already exist in this process, so they are created only when absent.
        if (!GetAppSettings())
            CreateAppSettings();
        const FbTestEnv& env = FbTestEnv::get();
        if (!env.available())
            return;
        // Kept in the member before the database is created, so that the destructor can find and
        // drop it even if a later statement fails.
        FPath = env.newDatabasePath(QStringLiteral("gallery_print"));
        IscTestDb admin;
        if (!admin.create(env.remote(FPath)))
            return;
        // The order matters: ORDERS refers to CUSTOMERS through its foreign key, and the index,
        // the trigger and the comments need ORDERS. The first statement that fails ends the setup
        // and leaves the scene without a database.
        for (const char* sql :
             {"create table CUSTOMERS (ID integer not null primary key, NAME varchar(40) not null, "
              "CITY varchar(30) default 'London', constraint UQ_CUSTOMER_NAME unique (NAME))",
              "create table ORDERS (ID integer not null primary key, CUSTOMER_ID integer, "
              "TOTAL numeric(12,2) default 0, TAX computed by (TOTAL * 0.2), "
              "constraint FK_ORDERS_CUSTOMER foreign key (CUSTOMER_ID) references CUSTOMERS (ID) on delete cascade, "
              "constraint CHK_TOTAL check (TOTAL >= 0))",
              "create descending index IX_ORDERS_TOTAL on ORDERS (TOTAL)",
              "create trigger TR_ORDERS_BI for ORDERS active before insert position 0 as begin "
              "if (new.TOTAL is null) then new.TOTAL = 0; end",
              "comment on table ORDERS is 'The orders of the customers'",
              "comment on column ORDERS.TOTAL is 'Sum of the order lines'"})
            if (!admin.exec(QString::fromUtf8(sql)))
                return;
        // The administrative connection has done its work and is closed before the gallery opens
        // its own.
        admin.detach();
        FDatabase = gallery::ConnectGalleryDatabase(FPath, "Sales");
    }
    QString FPath;
    std::unique_ptr<TIFDatabase> FDatabase;
};

// The reports the preview pages show stay with the page windows.
struct TReportHolder : QObject {
    // Made by Module on the table page and by Editor on the text page; the one that is not used
    // stays null.
    std::unique_ptr<TReportDocument> Report;
    std::unique_ptr<TdmIBFastRep> Module;
    std::unique_ptr<TdmFRCommon> Editor;
};

// The report must already be in the holder. The window is given a bare pointer to it, and making
// the holder a child of the window keeps the report alive for as long as the window exists.
QWidget* PreviewOf(TReportHolder* holder)
{
    auto* window = new TfmBaseReportTool;
    holder->setParent(window);
    window->SetReport(holder->Report.get());
    window->resize(820, 900);
    return window;
}

} // namespace

HARLOCK_GALLERY_PAGE("PrintMetadata", "chosen objects", [] {
    auto* window = CreateForm<TfmIBPrintMetadata>();
    window->resize(900, 620);
    TIFDatabase* db = TPrintScene::Get().Database();
    // With a server the available objects are read from the scratch database. Without one, a
    // single row for CUSTOMERS stands in, so the list is not empty.
    if (db) {
        window->SetDatabase(db);
        window->ShowObjects(nkTable);
    } else {
        window->FillAvailable({{QStringLiteral("CUSTOMERS"), nkTable, QStringLiteral("Our customers"), 0}});
    }
    // The list of chosen objects is filled by name and works without a server. V_SALES and
    // CLOSE_MONTH are not in the scratch database at all.
    window->AddPrintObject(QStringLiteral("ORDERS"), nkTable, QStringLiteral("The orders of the customers"));
    window->AddPrintObject(QStringLiteral("V_SALES"), nkView);
    window->AddPrintObject(QStringLiteral("CLOSE_MONTH"), nkProcedure);
    // The rows exist only after the calls above. Two are selected at once to show a multiple
    // selection.
    window->tlPrint->Items(0)->SetSelected(true);
    window->tlPrint->Items(1)->SetSelected(true);
    return window;
});

HARLOCK_GALLERY_PAGE("PrintMetadata", "printing options of a view", [] {
    auto* dialog = new TfmIbPrintParams;
    dialog->SetObjectName(QStringLiteral("V_SALES"));
    dialog->SetObjectType(nkView);
    return dialog;
});

HARLOCK_GALLERY_PAGE("PrintMetadata", "table report preview", [] {
    auto* holder = new TReportHolder;
    holder->Module = std::make_unique<TdmIBFastRep>();
    std::vector<TReportSection> sections;
    if (TIFDatabase* db = TPrintScene::Get().Database()) {
        // The module is used in a fixed order: database, objects to print, preparation, then the
        // sections that the report is made from.
        holder->Module->SetDatabase(db);
        holder->Module->AddObjectToPrint(QStringLiteral("ORDERS"), nkTable, 127);
        holder->Module->PrepareObjects();
        sections = holder->Module->BuildSections();
    } else {
        // A handwritten section replaces the module's output, so the preview still has a page to
        // show. The report is created in the same way in both cases.
        sections.push_back({nkTable, QStringLiteral("Tables"), QStringLiteral("<h3>Table ORDERS</h3><p>(no server)</p>")});
    }
    holder->Report = holder->Module->CreateReport(sections);
    return PreviewOf(holder);
});

// Needs no database: the report is made from the caption and the query text alone. Both are set
// before CreateReport, and the comment, strings and keywords in the query give the report
// different kinds of text to print.
HARLOCK_GALLERY_PAGE("PrintMetadata", "editor report preview", [] {
    auto* holder = new TReportHolder;
    holder->Editor = std::make_unique<TdmFRCommon>();
    holder->Editor->SetCaption(QStringLiteral("Content of SQL editor"));
    holder->Editor->SetEditor(QStringLiteral(
        "/* Monthly totals */\nselect c.NAME, sum(o.TOTAL) as TOTAL\nfrom ORDERS o\n"
        "join CUSTOMERS c on c.ID = o.CUSTOMER_ID\nwhere o.ID > 100 and c.CITY = 'London'\n"
        "group by c.NAME\norder by 2 desc"));
    holder->Report = holder->Editor->CreateReport(0);
    return PreviewOf(holder);
});
