// Gallery pages of the Search in Metadata window over a scratch database of the test server:
// searching, hits with an occurrence selected, no hits, stopped and ended with an error. The
// searching and stopped pages reach the database through a proxy; their walk is held before
// it reads the views, its table hits shown, so that it is still under way, at the same
// point, when the page is taken or stopped.
#include "tests/gallery/Gallery.h"
#include "tests/gallery/GalleryDatabase.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/servers/NodeKinds.h"
#include "reports/search/IBMetaSearchF.h"
#include "reports/search/SearchMetadataThread.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "shell/ImagesDm.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/EditorLook.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/TcpProxy.h"
#include "widgets/treelist/TreeList.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

class TMetaSearchScene {
public:
    // Made at its first use, gone with the application object (while what its disconnect
    // uses is still there, whichever pages ran).
    static TMetaSearchScene& Get()
    {
        static TMetaSearchScene* scene = [] {
            qAddPostRoutine([] { delete Made(); });
            return Made() = new TMetaSearchScene;
        }();
        return *scene;
    }
    TIFDatabase* Database() const { return FDatabase.get(); }
    // The next walk that comes to the views waits there until it is stopped.
    void HoldBeforeViews()
    {
        const std::lock_guard<std::mutex> lock(FGateLock);
        FGateArmed = true;
        FGateReached = false;
    }
    // Whether the held walk waits there now.
    bool HeldBeforeViews()
    {
        const std::lock_guard<std::mutex> lock(FGateLock);
        return FGateReached;
    }
    // The same database through the proxy (a remote office's).
    TIFDatabase* Slow() const { return FSlow.get(); }
    ~TMetaSearchScene()
    {
        TSearchMetadataThread::RefreshHook() = nullptr;
        for (std::unique_ptr<TIFDatabase>* db : {&FSlow, &FDatabase})
            if (*db) {
                (*db)->Disconnect();
                db->reset();
            }
        IscTestDb admin;
        if (!FPath.isEmpty() && admin.attach(FbTestEnv::get().remote(FPath)))
            admin.drop();
    }

private:
    static TMetaSearchScene*& Made()
    {
        static TMetaSearchScene* made = nullptr;
        return made;
    }
    TMetaSearchScene()
    {
        if (!GetServerKind()) {
            static TIFServer server;
            static TIBClassFactory factory;
            static const auto installer = std::make_unique<TServerKindInstaller>(&server, &factory);
        }
        // The editor's look as the program has it, whichever page made the settings.
        InstallEditorStyleDefaults();
        if (!GetAppSettings())
            CreateAppSettings();
        if (!dmImages()) {
            static const auto images = std::make_unique<TdmImages>();
        }
        TSearchMetadataThread::RefreshHook() = [this](TSearchMetadataThread* thread, int32_t group) {
            if (group != ogViews)
                return;
            std::unique_lock<std::mutex> lock(FGateLock);
            if (!FGateArmed)
                return;
            FGateArmed = false;
            FGateReached = true;
            // Until the walk is stopped (looked at now and then); the bound guards against a
            // hang only.
            const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!thread->Stopped() && std::chrono::steady_clock::now() < bound)
                FGateWait.wait_for(lock, std::chrono::milliseconds(10));
            FGateReached = false;
        };
        const FbTestEnv& env = FbTestEnv::get();
        if (!env.available())
            return;
        FPath = env.newDatabasePath(QStringLiteral("gallery_metasearch"));
        IscTestDb admin;
        if (!admin.create(env.remote(FPath)))
            return;
        for (const char* sql :
             {"create table CUSTOMERS (ID integer not null primary key, NAME varchar(40) not null, "
              "CITY varchar(30) default 'London')",
              "create table ORDERS (ID integer not null primary key, CUSTOMER_ID integer, TOTAL numeric(12,2), "
              "constraint FK_ORDERS_CUSTOMER foreign key (CUSTOMER_ID) references CUSTOMERS (ID), "
              "constraint CHK_ORDERS_TOTAL check (TOTAL >= 0))",
              "create view V_CUSTOMER_TOTALS (NAME, TOTAL) as select c.NAME, sum(o.TOTAL) from CUSTOMERS c\n"
              "join ORDERS o on o.CUSTOMER_ID = c.ID\ngroup by c.NAME",
              "create procedure CUSTOMER_ORDERS (CUSTOMER integer) returns (ID integer, TOTAL numeric(12,2)) as\n"
              "begin\n  for select ID, TOTAL from ORDERS where CUSTOMER_ID = :CUSTOMER\n"
              "    into :ID, :TOTAL do\n    suspend;\nend",
              "create trigger TR_ORDERS_BI for ORDERS active before insert position 0 as\nbegin\n"
              "  if (new.TOTAL is null) then new.TOTAL = 0;\nend"})
            if (!admin.exec(QString::fromUtf8(sql)))
                return;
        admin.detach();
        FDatabase = gallery::ConnectGalleryDatabase(FPath, "Sales");
        if (!FDatabase || !FProxy.Start())
            return;
        FSlow.reset(CreateMetaObject<TIFDatabase>(nullptr));
        FSlow->AssignSettings(FDatabase.get());
        FSlow->SetAlias("Sales (remote office)");
        FSlow->SetHost("127.0.0.1");
        FSlow->SetPort(QByteArray::number(FProxy.Port()));
        FSlow->ClearModifications(false);
        if (!FSlow->Connect())
            FSlow.reset();
    }
    std::mutex FGateLock;
    std::condition_variable FGateWait;
    bool FGateArmed = false;
    bool FGateReached = false;
    QString FPath;
    std::unique_ptr<TIFDatabase> FDatabase;
    std::unique_ptr<TIFDatabase> FSlow;
    test::TTcpProxy FProxy;
};

TSearchInfo Request(const char* text, uint8_t options = 0)
{
    TSearchInfo request;
    request.FindText = QString::fromUtf8(text);
    request.Options = options;
    return request;
}

void Wait(const std::function<bool()>& done)
{
    gallery::WaitFor(done, "the search to reach the page's state");
}

// A window searching database for request; none without the test server.
TfmIBMetaSearch* Searching(TIFDatabase* database, const TSearchInfo& request)
{
    if (!database)
        throw std::runtime_error("no test server");
    auto* window = CreateForm<TfmIBMetaSearch>();
    window->resize(900, 600);
    window->SetRequest(request);
    window->SetDatabase(database);
    return window;
}

TfmIBMetaSearch* Ended(const TSearchInfo& request)
{
    TfmIBMetaSearch* window = Searching(TMetaSearchScene::Get().Database(), request);
    Wait([window] { return window->Finished(); });
    return window;
}

// A search through the proxy held before the views, the tables' hits in.
TfmIBMetaSearch* HalfWay()
{
    TMetaSearchScene& scene = TMetaSearchScene::Get();
    scene.HoldBeforeViews();
    TfmIBMetaSearch* window = Searching(scene.Slow(), Request("CUSTOMER"));
    Wait([&scene, window] { return scene.HeldBeforeViews() || window->Finished(); });
    if (window->Finished())
        throw std::runtime_error("the search ended before the page was taken");
    // What the walk told before it was held.
    QCoreApplication::sendPostedEvents(window);
    return window;
}

} // namespace

HARLOCK_GALLERY_PAGE("MetaSearch", "searching", [] { return HalfWay(); });

HARLOCK_GALLERY_PAGE(
    "MetaSearch", "hits with an occurrence selected", [] { return Ended(Request("CUSTOMER")); },
    [](QWidget* page) {
        auto* window = static_cast<TfmIBMetaSearch*>(page);
        window->tlResults->SetFocusedNode(nullptr);
        // The first object's occurrence, then on to the next object's first.
        window->GoToNextMatch();
        window->GoToNextMatch();
        window->GoToNextMatch();
    });

HARLOCK_GALLERY_PAGE("MetaSearch", "no hits", [] { return Ended(Request("GIRAFFE")); });

HARLOCK_GALLERY_PAGE(
    "MetaSearch", "stopped",
    [] {
        TfmIBMetaSearch* window = HalfWay();
        window->StopSearch(true);
        Wait([window] { return window->Finished(); });
        return window;
    },
    // What was found before the stop shows, as it does once the focus has rested.
    [](QWidget* page) {
        auto* window = static_cast<TfmIBMetaSearch*>(page);
        window->ShowResultNode(window->tlResults->FocusedNode());
    });

HARLOCK_GALLERY_PAGE("MetaSearch", "ended with an error",
                     [] { return Ended(Request("(", TSearchInfo::soRegularExpression)); });
