// Gallery pages of the Search in Metadata window over a scratch database of the test server:
// searching, hits with an occurrence selected, no hits, stopped and ended with an error. The
// searching and stopped pages reach the database through a delaying proxy, so the walk is
// still under way when the page is taken or stopped.
#include "tests/gallery/Gallery.h"
#include "tests/gallery/GalleryDatabase.h"

#include "ibmodel/IBMeta.h"
#include "reports/search/IBMetaSearchF.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/TcpProxy.h"
#include "widgets/treelist/TreeList.h"

#include <QCoreApplication>

#include <memory>
#include <stdexcept>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

class TMetaSearchScene {
public:
    static TMetaSearchScene& Get()
    {
        static TMetaSearchScene scene;
        return scene;
    }
    TIFDatabase* Database() const { return FDatabase.get(); }
    // The same database through the proxy, whose delay the page sets.
    TIFDatabase* Slow() const { return FSlow.get(); }
    test::TTcpProxy& Proxy() { return FProxy; }
    ~TMetaSearchScene()
    {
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
    TMetaSearchScene()
    {
        if (!GetAppSettings())
            CreateAppSettings();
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

// A search through the proxy, some hits in: the rest of the walk goes slowly.
TfmIBMetaSearch* HalfWay()
{
    TMetaSearchScene& scene = TMetaSearchScene::Get();
    scene.Proxy().SetDelay(std::chrono::milliseconds(15));
    TfmIBMetaSearch* window = Searching(scene.Slow(), Request("CUSTOMER"));
    Wait([window] { return window->FoundAny() || window->Finished(); });
    scene.Proxy().SetDelay(std::chrono::milliseconds(400));
    if (window->Finished())
        throw std::runtime_error("the search ended before the page was taken");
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
        TMetaSearchScene::Get().Proxy().SetDelay(std::chrono::milliseconds(0));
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
