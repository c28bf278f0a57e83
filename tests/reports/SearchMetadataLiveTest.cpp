// The metadata search's worker alone on a scratch database: what it posts for each request.

#include "reports/search/SearchMetadataThread.h"
#include "tests/reports/ScratchDatabase.h"
#include "tests/servers/ServersTestSupport.h"
#include "tests/support/TcpProxy.h"

#include "metamodel/servers/NodeKinds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::TScratchDatabase;

namespace {

// The order matters: REFS comes before the foreign key and the view that use it. The searched word
// is spread on purpose: 'zebra' in P_ONE, TR_CONNECT and the check constraint, 'zebras' in P_TWO,
// 'Zebra' in TR_ORDERS, and none in REFS or V_PLAIN, which must therefore never be found.
const char* const Schema[] = {
    "create table REFS (ID integer not null primary key)",
    "create table ORDERS (ID integer not null primary key, CODE varchar(10), REF_ID integer, "
    "constraint UQ_ORDERS unique (CODE), constraint FK_ORDERS foreign key (REF_ID) references REFS (ID), "
    "constraint CHK_ORDERS check (CODE <> 'zebra'))",
    "create procedure P_ONE returns (X varchar(20)) as begin X = 'zebra'; suspend; end",
    "create procedure P_TWO returns (X varchar(20)) as begin X = 'zebras'; suspend; end",
    "create view V_PLAIN (ID) as select ID from REFS",
    "create trigger TR_ORDERS for ORDERS before insert as begin new.CODE = 'Zebra'; end",
    "create trigger TR_CONNECT on connect as declare x varchar(10); begin x = 'zebra'; end",
};

// Takes the worker's events as the window would.
class TRecorder : public QObject {
public:
    // One found object: its path as shown to the user, such as "TR_ORDERS on ORDERS", and the
    // group it was found in, which travels in the event's WParam.
    struct THit {
        QString Path;
        int32_t Group;
    };
    std::vector<THit> Hits;
    QStringList Statuses;
    // A count and not a flag, so that a second end message would be noticed as well as a lacking
    // one.
    int Ends = 0;
    QString EndError;

protected:
    bool event(QEvent* event) override
    {
        // Null for an event that is not a search message; those go on to QObject, which needs them
        // for its own work.
        auto* e = TakeMessageEvent<TMetaSearchEvent>(event);
        if (!e)
            return QObject::event(event);
        if (e->Msg == WM_METASEARCHFOUND)
            Hits.push_back({e->Text, int32_t(e->WParam)});
        else if (e->WParam == TMetaSearchEvent::mspStatus)
            Statuses << e->Text;
        else if (e->WParam == TMetaSearchEvent::mspEnded) {
            ++Ends;
            EndError = e->Text;
        }
        return true;
    }
};

// The worker runs against a real server here, with a new scratch database for each test. The
// scratch member is dropped by its destructor, thus after TearDown.
struct SearchMetadataWorker : harlock::test::ServersTest {
    TScratchDatabase scratch;
    void SetUp() override
    {
        ServersTest::SetUp();
        HARLOCK_REQUIRE_FB_SERVER();
        ASSERT_TRUE(scratch.Create(QStringLiteral("metasearch"), "MetaSearch", Schema));
    }
    // Runs one search to its end and delivers what it posted; answers the error that ended
    // the thread, if any.
    QString Run(TRecorder& recorder, const TSearchInfo& request, TMetaDatabase* database = nullptr)
    {
        // Without a database of its own the request goes to the scratch one. The recorder is the
        // receiver and has to outlive the thread, which ends with this method.
        TIBSearchMetadataThread thread(&recorder, database ? database : scratch.Db.get(), request, 1);
        thread.Start();
        // The window's thread keeps serving its events meanwhile, as the program's does.
        while (!thread.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        thread.WaitFor();
        // Messages posted between the last processEvents and the thread's end are still queued;
        // without this a final hit or the end message could be missed by the checks.
        QCoreApplication::sendPostedEvents(&recorder);
        QString error;
        // An exception cannot cross threads by itself; the worker keeps it as a pointer, and
        // rethrowing it here is the way to read its text.
        if (std::exception_ptr fatal = thread.FatalException())
            try {
                std::rethrow_exception(fatal);
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
        return error;
    }
    static TSearchInfo Request(const char* text, uint8_t options = 0, bool backward = false)
    {
        TSearchInfo info;
        info.FindText = QString::fromUtf8(text);
        info.Options = options;
        info.Backward = backward ? 1 : 0;
        return info;
    }
    static QStringList Paths(const TRecorder& recorder)
    {
        QStringList paths;
        for (const TRecorder::THit& hit : recorder.Hits)
            paths << hit.Path;
        return paths;
    }
};

} // namespace

TEST_F(SearchMetadataWorker, EachRequestFindsTheObjectsWhoseDefinitionHoldsIt)
{
    // The lower-case plain request finds 'Zebra' and 'zebras' too. Whole words drops P_TWO only.
    // The pattern zebr[a]s stands nowhere literally, so its hit in P_TWO proves that it was taken
    // as an expression.
    struct Case {
        const char* Name;
        TSearchInfo Request;
        QStringList Found;
    } cases[] = {
        {"any case, any place",
         Request("zebra"),
         {"P_ONE", "P_TWO", "TR_ORDERS on ORDERS", "TR_CONNECT", "CHK_ORDERS on ORDERS"}},
        {"case sensitive", Request("Zebra", TSearchInfo::soCaseSensitive), {"TR_ORDERS on ORDERS"}},
        {"whole words: not inside 'zebras'",
         Request("zebra", TSearchInfo::soWholeWords),
         {"P_ONE", "TR_ORDERS on ORDERS", "TR_CONNECT", "CHK_ORDERS on ORDERS"}},
        {"a regular expression", Request("zebr[a]s", TSearchInfo::soRegularExpression), {"P_TWO"}},
        {"nothing", Request("giraffe"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecorder recorder;
        Run(recorder, c.Request);
        QStringList found = Paths(recorder);
        QStringList expected = c.Found;
        // Only the set of objects matters here, so both lists are sorted; the failure text shows
        // the order in which the hits came.
        found.sort();
        expected.sort();
        EXPECT_EQ(found, expected) << Paths(recorder).join(u' ').toStdString();
        // A search that finds nothing must report its end too, and exactly once.
        EXPECT_EQ(recorder.Ends, 1);
        EXPECT_TRUE(recorder.EndError.isEmpty()) << recorder.EndError.toStdString();
    }
}

TEST_F(SearchMetadataWorker, HitsNameTheirGroupAndABackwardSearchVisitsEachGroupFromItsEnd)
{
    TRecorder forward, backward;
    Run(forward, Request("zebra"));
    Run(backward, Request("zebra", 0, true));
    // Procedures are the group with two hits in a known order. The backward search reports P_TWO,
    // then P_ONE; prepending each one turns that back into P_ONE, P_TWO, to be compared with the
    // forward list.
    QStringList procedures, reversed;
    for (const TRecorder::THit& hit : forward.Hits)
        if (hit.Group == ogProcedures)
            procedures << hit.Path;
    for (const TRecorder::THit& hit : backward.Hits)
        if (hit.Group == ogProcedures)
            reversed.prepend(hit.Path);
    EXPECT_EQ(procedures, QStringList({"P_ONE", "P_TWO"}));
    EXPECT_EQ(reversed, procedures);
    for (const TRecorder::THit& hit : forward.Hits) {
        if (hit.Path.startsWith(QLatin1String("TR_"))) {
            EXPECT_TRUE(hit.Group == ogTriggers || hit.Group == ogDBTriggers) << hit.Path.toStdString();
        }
    }
    EXPECT_TRUE(forward.Statuses.contains(QStringLiteral("Searching in Procedures - P_ONE")))
        << forward.Statuses.join(u'|').toStdString();
}

TEST_F(SearchMetadataWorker, AnInvalidPatternEndsWithItsErrorAndAFailedConnectWithoutAnEnd)
{
    TRecorder invalid;
    // A lone opening bracket is not a valid expression. This error arrives in the end message,
    // unlike the failed connect below, which leaves through the thread's exception.
    Run(invalid, Request("(", TSearchInfo::soRegularExpression));
    EXPECT_TRUE(invalid.Hits.empty());
    EXPECT_EQ(invalid.Ends, 1);
    EXPECT_FALSE(invalid.EndError.isEmpty());

    // A database that cannot be reached: the error ends the thread, nothing ends the walk.
    std::unique_ptr<TIFDatabase> gone(CreateMetaObject<TIFDatabase>(nullptr));
    // Server and login are taken over from the reachable database and only the path is changed
    // afterwards, so the failure is about the file.
    gone->AssignSettings(scratch.Db.get());
    gone->SetName(QByteArray("/no/such/folder/gone.fdb"));
    gone->ClearModifications(false);
    TRecorder unreachable;
    const QString error = Run(unreachable, Request("zebra"), gone.get());
    EXPECT_EQ(unreachable.Ends, 0);
    EXPECT_TRUE(unreachable.Hits.empty());
    EXPECT_TRUE(error.contains(QStringLiteral("gone.fdb")) || error.contains(QStringLiteral("I/O")))
        << error.toStdString();
}

TEST_F(SearchMetadataWorker, AStopEndsTheWalkWithoutAnEndMessage)
{
    TRecorder recorder;
    {
        TIBSearchMetadataThread thread(&recorder, scratch.Db.get(), Request("zebra"), 1);
        // Stopped before it is started: the request to stop must survive Start, and the worker has
        // to finish without reporting anything.
        thread.Stop();
        thread.Start();
        while (!thread.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        thread.WaitFor();
    }
    // Delivered after the thread object is gone, so whatever it posted up to its very end is
    // counted.
    QCoreApplication::sendPostedEvents(&recorder);
    EXPECT_EQ(recorder.Ends, 0);
    EXPECT_TRUE(recorder.Hits.empty());
}

// A stop while the worker waits on a slow network ends the walk promptly: the statement in
// progress is cancelled, and no end message follows.
TEST_F(SearchMetadataWorker, AStopDuringASlowRefreshEndsTheWalkPromptly)
{
    test::TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    std::unique_ptr<TIFDatabase> slow(CreateMetaObject<TIFDatabase>(nullptr));
    slow->AssignSettings(scratch.Db.get());
    // The connection goes to the local proxy in place of the server, so each exchange of this
    // database, and of no other, is delayed.
    slow->SetHost("127.0.0.1");
    slow->SetPort(QByteArray::number(proxy.Port()));
    slow->ClearModifications(false);
    // Every round trip takes 200 ms from the start: the walk after its first refresh needs
    // many of them, so it is still under way when that refresh is reported, however slowly
    // this process runs.
    proxy.SetDelay(std::chrono::milliseconds(100));
    TRecorder recorder;
    TIBSearchMetadataThread thread(&recorder, slow.get(), Request("zebra"), 1);
    thread.Start();
    // Connected and walking: the first collection's refresh is under way.
    QElapsedTimer waited;
    waited.start();
    while (!recorder.Statuses.contains(QStringLiteral("Refreshing Domains")) && waited.elapsed() < 60000) {
        // Read before the events are served: if the thread had finished by then, all its messages
        // are already posted and one last delivery gets them. Read afterwards, a message posted in
        // between could be lost.
        const bool finished = thread.isFinished();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (finished) {
            QCoreApplication::sendPostedEvents(&recorder);
            break;
        }
    }
    ASSERT_TRUE(recorder.Statuses.contains(QStringLiteral("Refreshing Domains")));
    // Guards the test itself: a walk already over would make the stop below look prompt for the
    // wrong reason.
    ASSERT_EQ(recorder.Ends, 0) << "the walk ended before it was stopped";
    QElapsedTimer stopping;
    stopping.start();
    thread.Stop();
    while (!thread.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread.WaitFor();
    QCoreApplication::sendPostedEvents(&recorder);
    // At 200 ms a round trip, 3 seconds leave room for 15 of them, which a walk that ignored the
    // stop would exceed.
    EXPECT_LT(stopping.elapsed(), 3000);
    EXPECT_EQ(recorder.Ends, 0);
}
