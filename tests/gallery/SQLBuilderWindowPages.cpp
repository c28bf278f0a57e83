// The query builder window on a scratch database: diagram with the message panel, an error
// marked in the text, the Result, Plan and Performance pages; and the modal dialog.

#include "dataview/grid/BaseDataFm.h"
#include "dataview/run/IBDataFm.h"
#include "ibmodel/IBMeta.h"
#include "querybuilder/BaseSQLBuilderF.h"
#include "querybuilder/IBModalSQLBuilderF.h"
#include "querybuilder/IBQueryBuilderFm.h"
#include "querybuilder/IBSQLBuilderF.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/EditFm.h"
#include "tests/gallery/Gallery.h"
#include "tests/gallery/GalleryDatabase.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "widgets/pages/PageControl.h"

#include <QLabel>

#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// Creates a scratch Firebird database once per process, fills it with two related tables and shows
// query builder windows on it in different states. TQBScene::Get returns the shared scene, or null
// if a step of the setup failed, and the pages then show a label in place of the window. A page
// first opens a window with its query; a second callback, where there is one, runs or explains the
// query or shows a message. These callbacks receive the label too, so they go through WindowOf and
// do nothing when it gives null.
class TQBScene {
public:
    static TQBScene* Get()
    {
        // The scene is never deleted, so its connection is not torn down among other statics at
        // exit. A failed setup is remembered as well: FDatabase stays null and later calls do not
        // try again.
        static TQBScene* scene = new TQBScene;
        return scene->FDatabase ? scene : nullptr;
    }
    TIFDatabase* Database() const { return FDatabase.get(); }

private:
    TQBScene()
    {
        // Set before the installer and the settings are created, so that whatever they read from
        // this variable leads to the scratch folder.
        qputenv("HARLOCK_REGISTRY_FILE", FDir.filePath(QStringLiteral("registry.sqlite")).toLocal8Bit());
        FInstaller = std::make_unique<TServerKindInstaller>(&FServer, &FFactory);
        if (!GetAppSettings())
            CreateAppSettings();
        const FbTestEnv& env = FbTestEnv::get();
        if (!env.available())
            return;
        const QString path = env.newDatabasePath(QStringLiteral("gallery_qb"));
        IscTestDb admin;
        if (!admin.create(env.remote(path)))
            return;
        // CUSTOMERS comes first because ORDERS refers to it, and the same holds for the rows. The
        // first statement that fails ends the setup with FDatabase still null.
        for (const char* sql :
             {"create table CUSTOMERS (ID integer not null primary key, NAME varchar(40), CITY varchar(30))",
              "create table ORDERS (ID integer not null primary key, CUSTOMER_ID integer references CUSTOMERS(ID), "
              "TOTAL numeric(12,2))",
              "insert into CUSTOMERS values (1, 'Ann Smith', 'London')",
              "insert into CUSTOMERS values (2, 'Bob Jones', 'Leeds')",
              "insert into ORDERS values (10, 1, 120.50)", "insert into ORDERS values (11, 2, 80)",
              "insert into ORDERS values (12, 1, 15.25)"})
            if (!admin.exec(QString::fromUtf8(sql)))
                return;
        // The administrative connection is given up before the gallery opens its own to the same
        // file.
        admin.detach();
        FDatabase = gallery::ConnectGalleryDatabase(path, "Sales");
    }
    gallery::TGalleryFolder FDir;
    TIFServer FServer;
    TIBClassFactory FFactory;
    // Holds pointers to FServer and FFactory, so it is declared after them and would be released
    // before them.
    std::unique_ptr<TServerKindInstaller> FInstaller;
    std::unique_ptr<TIFDatabase> FDatabase;
};

// With the rows above this yields three records: orders 10 and 12 for Ann Smith and order 11 for
// Bob Jones.
const QString kJoin = QStringLiteral(
    "SELECT C.NAME, C.CITY, O.ID, O.TOTAL FROM CUSTOMERS C INNER JOIN ORDERS O ON (C.ID = O.CUSTOMER_ID)");

QWidget* Missing()
{
    return new QLabel(QStringLiteral("No Firebird server: the query builder pages need one."));
}

// Callers must have checked that TQBScene::Get is not null, as the scene is used here without a
// test.
TfmBaseSQLBuilder* OpenWindow(const QString& text)
{
    TQBScene* scene = TQBScene::Get();
    auto* window = CreateForm<TfmIBSQLBuilder>();
    window->SetSkipConnectCheck(true);
    window->Frame->WaitDelayMs = 60000;
    window->resize(1100, 760);
    window->SetDatabase(scene->Database());
    window->Frame->SetSQLText(text);
    return window;
}

// The run's grid is the Firebird one; the factory is the pages' own only for the run, so
// other families' windows keep theirs.
// With rows, the page waits until the data commands have followed the result in; the export
// commands have their wizards as in the program while the window lives.
void RunIn(TfmBaseSQLBuilder* window, bool rows = true)
{
    SetDataFrameFactory([](QWidget* owner, TManagerDatabase*) -> TBaseDataFrame* { return new TIBDataFrame(owner); });
    // An empty handler is enough here: it gives the export commands something to call, and no page
    // starts a transfer.
    SetDataTransferHandler([](TBaseDataFrame&, const TDataTransferRequest&) {});
    QObject::connect(window, &QObject::destroyed, [] { SetDataTransferHandler({}); });
    window->ExecuteQuery();
    // The query runs in the background. The end of the run alone does not show that its outcome
    // has reached the message panel, so both are awaited.
    gallery::WaitFor([&] { return !window->Frame->IsRunning() && window->MessageVisible(); }, "the query's end");
    // A failed query brings no rows, so waiting for the export command would be in vain; the error
    // page passes false.
    if (rows)
        gallery::WaitFor([&] { return window->Frame->aExportData->isEnabled(); }, "the result's data commands");
    // Reset only after the waits, because the frame for the result may be created while they are
    // going on.
    SetDataFrameFactory(nullptr);
}

} // namespace

QWidget* WindowPage(const QString& text)
{
    if (!TQBScene::Get())
        return Missing();
    return OpenWindow(text);
}

// Gives null for the label from Missing, which is how the callbacks notice that there is no
// window.
TfmBaseSQLBuilder* WindowOf(QWidget* page) { return qobject_cast<TfmBaseSQLBuilder*>(page); }

// No query is run here. The message is a fixed text, so the time shown is the same on every
// opening.
HARLOCK_GALLERY_PAGE("SQLBuilder", "builder-with-message", [] { return WindowPage(kJoin); }, [](QWidget* page) {
    if (TfmBaseSQLBuilder* window = WindowOf(page))
        window->ShowMessage(true, QStringLiteral("Query OK, (0:00:00.012)"), false);
});

// The condition breaks off after the equals sign, so the server rejects the statement and has a
// place in the text to report.
HARLOCK_GALLERY_PAGE("SQLBuilder", "error-marked",
                     [] { return WindowPage(QStringLiteral("SELECT NAME, CITY\nFROM CUSTOMERS\nWHERE CITY = ")); },
                     [](QWidget* page) {
                         if (TfmBaseSQLBuilder* window = WindowOf(page))
                             RunIn(window, false);
                     });

HARLOCK_GALLERY_PAGE("SQLBuilder", "result", [] { return WindowPage(kJoin); }, [](QWidget* page) {
    if (TfmBaseSQLBuilder* window = WindowOf(page))
        RunIn(window);
});

HARLOCK_GALLERY_PAGE("SQLBuilder", "plan", [] { return WindowPage(kJoin); }, [](QWidget* page) {
    if (TfmBaseSQLBuilder* window = WindowOf(page)) {
        window->ExplainQuery();
        // The actions come back once the plan's read has ended.
        gallery::WaitFor([&] { return !window->Frame->IsRunning(); }, "the plan's read");
    }
});

// The page is switched after RunIn has returned, when the run that supplies the figures is over.
HARLOCK_GALLERY_PAGE("SQLBuilder", "performance", [] { return WindowPage(kJoin); }, [](QWidget* page) {
    if (TfmBaseSQLBuilder* window = WindowOf(page)) {
        RunIn(window);
        window->Frame->Pages->SetActivePage(window->Frame->tsPerformance);
    }
});

HARLOCK_GALLERY_PAGE("SQLBuilder", "edit-page-error", [] {
    if (!TQBScene::Get())
        return Missing();
    TfmBaseSQLBuilder* window = OpenWindow(QStringLiteral("SELECT C.NAME FROM CUSTOMERS C WHERE WHERE"));
    // Set before the page switch below, so that an error raised by the switch reaches the message
    // panel. The handler lives in the window's own frame, so the captured pointer is not kept
    // beyond the window.
    window->Frame->OnShowError = [window](const QString& message) { window->ShowMessage(true, message, true); };
    window->Frame->SetActivePageKind(1);
    // Both returns of the lambda must have the same type for its result type to be deduced, and
    // Missing returns a QWidget pointer.
    return static_cast<QWidget*>(window);
});

HARLOCK_GALLERY_PAGE("ModalSQLBuilder", "dialog", [] {
    if (!TQBScene::Get())
        return Missing();
    auto* dialog = CreateForm<TfmIBModalSQLBuilder>();
    dialog->Database = TQBScene::Get()->Database();
    dialog->SQLText = kJoin;
    // Called last, when the dialog already has its database and its text.
    dialog->PrepareShow();
    return static_cast<QWidget*>(dialog);
});
